#pragma once
#include "base/xSmartPtr.h"
#include "script/xScriptLexer.h"
#include "script/xScriptTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace x {
class mStream;
}

namespace x::script {

class Environment;
class Module;

// Turns a module's source into its byte code in one pass: a recursive descent over the
// tokens that resolves every name, operator and call against the modules the module
// sees, inserts the conversions the operands need and emits as it goes. Errors are
// thrown as "error (line=L, column=C): message" at the lexer's position.
class Compiler : public RefCount {
public:
    explicit Compiler(Environment* environment);
    ~Compiler() override;
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // The module's variable list has the same length afterwards, also after an error.
    void Compile(Module& module);
    // Reads "real max(real, real);" and adds the overload to the module.
    bool DeclareFunction(Module& module, const std::u16string& signature, NativeFunction function);

    Environment* GetEnvironment() const { return environment_; }

private:
    // Where a conversion comes from: the module and the index among its conversions.
    struct Conversion {
        int32_t moduleId = -1;
        int32_t index = -1;
    };
    // An operator overload (module, overload index) or a function overload (module,
    // function index, overload index), with the conversion of each operand; those stay
    // valid until the next resolution.
    struct Choice {
        int32_t moduleId = -1;
        int32_t index = -1;
        int32_t overload = 0;
        TypeRef result;
        const Conversion* conversions = nullptr;
    };
    // An overload a call or an operator may take: an operator's operands are kept here,
    // a function's parameters stay with the function.
    struct Candidate {
        int32_t moduleId;
        int32_t index;
        int32_t overload;
        TypeRef result;
        TypeRef operands[2];
        const std::vector<TypeRef>* parameters;
        const TypeRef& Parameter(size_t k) const { return parameters ? (*parameters)[k] : operands[k]; }
    };
    enum class Fit { none, exact, converted };

    [[noreturn]] void Fail(const std::u16string& message);
    [[noreturn]] void FailAbout(const std::u16string& subject, const std::u16string& message);   // "'subject' : message"
    bool IsPunct(Punct p) const { return lexer_.kind == tokenPunct && lexer_.punct == p; }
    bool IsOperator(OperatorId o) const { return lexer_.kind == tokenOperator && lexer_.op == o; }
    void Enter();
    void Leave() { --depth_; }

    void CompileBlockOrStatement();
    void CompileBlock();
    void CompileStatement();
    bool CompileNamespace();
    bool CompileDeclaration();
    TypeRef CompileExpression(bool allowComma);
    TypeRef CompileLevel(int32_t level, bool allowComma);
    TypeRef CompileOperand();
    TypeRef CompileCall(const std::u16string& name);
    std::u16string ReadQualifiedName();
    std::u16string FullName(const std::u16string& name) const;

    Fit FitOf(const TypeRef& argument, const TypeRef& parameter, Conversion& conversion) const;
    // The first candidate the arguments fit exactly, else the one they fit through
    // conversions; answers how many fit (1 for an exact fit).
    int32_t Choose(const std::vector<TypeRef>& arguments, Choice& choice);
    Choice ResolveOperator(int32_t op, const TypeRef& first, const TypeRef* second);
    Choice ResolveFunction(const std::u16string& name, const std::vector<TypeRef>& arguments);
    std::u16string TypeList(const std::vector<TypeRef>& types) const;

    void Write(const uint8_t* bytes, uint32_t n);
    void EmitByte(uint8_t value);
    void EmitInt(int32_t value);
    void Emit(uint8_t code, int32_t a, int32_t b);
    void Emit(uint8_t code, int32_t a, int32_t b, int32_t c);
    void EmitConversion(const Conversion& conversion);
    void InsertConversion(uint32_t at, const Conversion& conversion);

    mStream* out_ = nullptr;
    Lexer lexer_;
    Module* module_ = nullptr;
    std::u16string prefix_;
    Environment* environment_ = nullptr;
    int32_t depth_ = 0;
    // Kept between resolutions so that resolving allocates nothing once they have grown.
    std::vector<Candidate> candidates_;
    std::vector<TypeRef> operands_;
    std::vector<Conversion> chosen_;
    std::vector<Conversion> trial_;
};

} // namespace x::script
