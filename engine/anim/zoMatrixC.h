#pragma once
#include "base/xml/xXmlTag.h"
#include "engine/anim/zoBaseMatrixC.h"

namespace zo {

// The constant controller every node, cell and game object uses: it holds one matrix
// and remembers whether the node has taken it since it last changed. Stored as chunk
// 901, the sixteen floats row by row.
class MatrixC : public x::ImplementType<MatrixC, BaseMatrixC> {
public:
    MatrixC() = default;
    // A copy counts as changed: the node that takes it has never seen its matrix.
    MatrixC(const MatrixC& other);
    MatrixC& operator=(const MatrixC&) = default;

    // How the rest of the system places a node.
    void SetMatrix(const x::Matrix4x4& matrix);
    bool IsChanged() const { return changed_; }
    void ClearChanged() { changed_ = false; }

    void Load(SffReader& reader) override;
    void Save(SffWriter& writer) override;
    void Reset() override;
    x::Matrix4x4 GetMatrix() override { return matrix_; }
    // A control file's element: the attribute "offset" as a matrix text, nothing else.
    // It leaves the changed flag alone, as the reflected "matrix" does.
    virtual void ReadXml(const x::xml::Tag& tag);

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);

protected:
    void MarkChanged() { changed_ = true; }
    x::Matrix4x4& Matrix() { return matrix_; }

private:
    x::Matrix4x4 matrix_;
    bool changed_ = false;
};

} // namespace zo
