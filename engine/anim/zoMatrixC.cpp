/*
 * Keeps one fixed matrix and moves it between memory, its chunk, XML and reflection. SetMatrix and
 * Load raise the changed flag along with the new matrix, and the flag stays up until ClearChanged
 * is called.
 */
#include "engine/anim/zoMatrixC.h"

#include "base/xClone.h"
#include "base/xMathStream.h"
#include "base/xMathText.h"
#include "base/xml/xXmlDocument.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

namespace zo {

// Written out because a default copy would carry over a cleared flag. Assignment is defaulted and
// does take the other's flag as it stands.
MatrixC::MatrixC(const MatrixC& other) : x::ImplementType<MatrixC, BaseMatrixC>(other), matrix_(other.matrix_), changed_(true)
{
}

void MatrixC::SetMatrix(const x::Matrix4x4& matrix)
{
    matrix_ = matrix;
    changed_ = true;
}

void MatrixC::Load(SffReader& reader)
{
    // The chunk's opening id must already be consumed: reading starts at the matrix and ends with
    // the close id, the order Save writes.
    reader.GetStream() >> matrix_;
    reader.ReadCloseId();
    changed_ = true;
}

void MatrixC::Save(SffWriter& writer)
{
    writer.OpenChunk(MatrixControlID);
    writer.GetStream() << matrix_;
    writer.CloseChunk();
}

void MatrixC::Reset()
{
    matrix_ = x::Matrix4x4::Identity;
}

void MatrixC::ReadXml(const x::xml::Tag& tag)
{
    // Without an "offset" the matrix keeps its present value.
    for (const x::xml::Attribute& attribute : tag.attributes) {
        if (attribute.name == u"offset") {
            x::Parser parser(attribute.value);
            x::ReadMatrix4x4(parser, matrix_);
        } else {
            x::xml::ErrorUnknownAttribute(attribute);
        }
    }
    // Only the first child is reported, however many there are.
    if (!tag.children.empty())
        x::xml::ErrorUnknownTag(*tag.children.front());
}

x::ManipulatedObject* MatrixC::Clone() const
{
    return x::CloneObject(this);
}

void MatrixC::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MatrixC", &x::NewObject<MatrixC>);
    // Bound straight to the member, so a write here bypasses SetMatrix; speed and time go through
    // their accessors.
    cls.AddPublicProperty(u"matrix", &MatrixC::matrix_);
    cls.AddProtectedProperty(u"playbackSpeed", &MatrixC::GetPlaybackSpeed, &MatrixC::SetPlaybackSpeed);
    cls.AddProtectedProperty(u"time", &MatrixC::GetTime, &MatrixC::SetTime);
}

} // namespace zo
