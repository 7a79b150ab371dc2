/*
 * Turns script text into stack byte code in one pass: recursive descent reads the lexer's current
 * token and appends instructions to the module's code buffer, with no syntax tree between. An
 * expression method returns the type of what its code leaves on the stack, and the overload
 * resolution picks operators, functions and conversions from those types. As a left operand or an
 * earlier argument is already emitted when its conversion becomes known, that call is spliced into
 * the finished code. The parse methods share the token, the buffer, the namespace prefix and the
 * nesting depth; a method starts on the first token of its construct. Signatures of native
 * functions go through the same lexer but emit no code.
 */
#include "script/xScriptCompiler.h"

#include "base/xMemoryStream.h"
#include "base/xScopeExit.h"
#include "base/xStr.h"
#include "script/xScriptInterpreter.h"
#include "script/xScriptModule.h"

#include <algorithm>
#include <cstring>

namespace x::script {

namespace {

// Blocks, namespaces, parentheses and unary operators nest by recursion; text that
// nests deeper than any script needs is refused before the stack runs out.
constexpr int32_t kMaxNesting = 256;

// The type of an expression with no operand at all, as in a lone ';'. It differs from void, which
// is a real type: a void call is an operand and a valid statement, while an empty argument is
// refused.
constexpr TypeRef kEmpty{-1, -1, false};

} // namespace

Compiler::Compiler(Environment* environment) : environment_(environment) {}

Compiler::~Compiler() = default;

// Callers go on after a failed check as if it had passed, without a return or a second test, so
// control must not come back from here.
void Compiler::Fail(const std::u16string& message)
{
    lexer_.Error(u"error", message);
    std::abort();   // Error never returns
}

// Subject x with message "undeclared identifier" reads: 'x' : undeclared identifier.
void Compiler::FailAbout(const std::u16string& subject, const std::u16string& message)
{
    std::u16string text(1, u'\'');
    text.append(subject).append(u"' : ").append(message);
    Fail(text);
}

// Pairs with Leave on the paths that return normally. Level 256 is still accepted and the 257th
// fails; blocks, namespaces and operands all draw on this one count, so mixed nesting is bounded
// too.
void Compiler::Enter()
{
    if (++depth_ > kMaxNesting)
        Fail(u"nesting too deep");
}

void Compiler::Compile(Module& module)
{
    // Variables above this count belong to the text compiled now and are dropped at the end; those
    // the module had before stay.
    const size_t variables = module.GetVariableCount();
    module_ = &module;
    prefix_.clear();
    // A failed compile leaves without its Leave calls, so the depth has to start again from zero
    // here.
    depth_ = 0;
    out_ = &module.GetCode();
    // Rewinds the buffer without giving up its memory, which the capacity test below can then
    // reuse.
    out_->position = 0;
    out_->size = 0;
    // Byte code runs to a few bytes per character of source: one allocation up front
    // instead of a string of copies as it grows.
    const uint64_t estimate = uint64_t(module.GetSource().size()) * 4;
    // 1000 characters reserve 4000 bytes. The product is taken in 64 bits so that it can't wrap;
    // from 1 GB on nothing is reserved and the buffer grows by its writes.
    if (estimate > out_->GetCapacity() && estimate < (uint64_t(1) << 30))
        out_->Alloc(static_cast<uint32_t>(estimate));
    lexer_.SetText(module.GetSource());

    // Runs on leaving the function, after the last statement or after an error, so that no pointer
    // to the module or its buffer outlives the call.
    const ScopeExit finish([this, &module, variables] {
        module.DropVariables(variables);
        prefix_.clear();
        module_ = nullptr;
        out_ = nullptr;
    });

    while (lexer_.Next())
        CompileBlockOrStatement();
}

// Reads a signature such as "int a:f(int, real);" and registers the native function under it. A
// leading const is accepted and changes nothing, as the result is made const anyway. The name is
// taken as written, since the namespace prefix isn't applied, and the closing semicolon is
// required.
bool Compiler::DeclareFunction(Module& module, const std::u16string& signature, NativeFunction function)
{
    lexer_.SetText(signature);
    lexer_.Next();
    if (lexer_.kind == tokenKeyword && lexer_.keyword == keywordConst)
        lexer_.Next();
    if (lexer_.kind != tokenIdentifier)
        Fail(u"identifier expected");
    auto overload = std::make_unique<FunctionOverload>();
    overload->result = module.FindType(lexer_.identifier);
    if (overload->result.moduleId < 0)
        FailAbout(lexer_.identifier, u"unknown type");
    // A const result can't be passed where an operator wants a variable to change, because FitOf
    // refuses const arguments for parameters that aren't const.
    overload->result.isConst = true;
    if (!lexer_.Next() || lexer_.kind != tokenIdentifier)
        Fail(u"function name expected");
    const std::u16string name = ReadQualifiedName();
    if (!IsPunct(punctOpenParen))
        Fail(u"'(' : expected");
    lexer_.Next();
    while (!IsPunct(punctCloseParen)) {
        if (!overload->parameters.empty()) {
            if (!IsOperator(opComma))
                Fail(u"',' : expected");
            lexer_.Next();
        }
        if (lexer_.kind != tokenIdentifier)
            Fail(u"invalid function declaration");
        TypeRef parameter = module.FindType(lexer_.identifier);
        if (parameter.moduleId < 0)
            FailAbout(lexer_.identifier, u"unknown type");
        // Const parameters take constants and converted values; without this FitOf would accept
        // nothing but a variable of exactly this type.
        parameter.isConst = true;
        overload->parameters.push_back(parameter);
        lexer_.Next();
    }
    lexer_.Next();
    if (!IsPunct(punctSemicolon))
        Fail(u"';' : expected");
    overload->function = function;
    return module.AddFunction(name, std::move(overload));
}

void Compiler::CompileBlockOrStatement()
{
    if (IsPunct(punctOpenBrace))
        CompileBlock();
    else
        CompileStatement();
}

// Starts on the opening brace and returns on the closing one, which the caller's loop then steps
// over. Names declared inside are dropped there and may be declared again afterwards.
void Compiler::CompileBlock()
{
    Enter();
    EmitByte(codeNop);
    const size_t variables = module_->GetVariableCount();
    while (lexer_.Next()) {
        if (IsPunct(punctOpenBrace)) {
            CompileBlock();
        } else if (IsPunct(punctCloseBrace)) {
            EmitByte(codeEndScope);
            // The byte code carries the same count the compile-time table is cut back to: with 3
            // variables before the block and 2 declared in it, 3 is written. The two must agree,
            // because later variables are addressed by index.
            EmitInt(static_cast<int32_t>(variables));
            module_->DropVariables(variables);
            Leave();
            return;
        } else {
            CompileStatement();
        }
    }
    Fail(u"'}' expected");
}

void Compiler::CompileStatement()
{
    // A namespace that the text ends inside leaves the statement at the end of the
    // text, where the expression below fails.
    if (lexer_.kind == tokenKeyword && lexer_.keyword == keywordNamespace && CompileNamespace())
        return;
    // A declaration is tried first. When it returns false it hasn't moved the lexer, so the
    // expression can start on the same token.
    if (!CompileDeclaration())
        CompileExpression(true);
    if (!IsPunct(punctSemicolon))
        Fail(u"';' expected");
    // An empty statement gets here too, with this byte as its whole code.
    EmitByte(codeEndStatement);
}

// Variables declared directly in a namespace outlive its closing brace, since no scope end is
// emitted for it; a plain block inside has its own scope. Nested names add up: b inside a gives
// the prefix a:b, and a variable x there becomes a:b:x.
bool Compiler::CompileNamespace()
{
    Enter();
    if (!lexer_.Next() || lexer_.kind != tokenIdentifier)
        Fail(u"namespace name expected");
    const std::u16string name = ReadQualifiedName();
    const std::u16string saved = prefix_;
    prefix_ = prefix_.empty() ? name : prefix_ + u":" + name;
    // The token after the name stands for the opening brace.
    while (lexer_.Next()) {
        if (IsPunct(punctOpenBrace)) {
            CompileBlock();
        } else if (IsPunct(punctCloseBrace)) {
            prefix_ = saved;
            Leave();
            return true;
        } else {
            CompileStatement();
        }
    }
    Leave();
    return false;
}

// Compiles "type name [= value], ..." and stops at the token after the last declarator, leaving
// the semicolon to the caller. An identifier that names a type commits to a declaration, so from
// there on a mismatch is an error rather than a reason to try an expression.
bool Compiler::CompileDeclaration()
{
    bool isConst = false;
    if (lexer_.kind == tokenKeyword && lexer_.keyword == keywordConst) {
        isConst = true;
        if (!lexer_.Next() || lexer_.kind != tokenIdentifier)
            Fail(u"const keyword requires variable definition");
    } else if (lexer_.kind != tokenIdentifier) {
        return false;
    }
    const std::u16string typeName = lexer_.identifier;
    const NameEntry type = module_->FindName(typeName);
    if (type.kind != nameType) {
        if (isConst)
            FailAbout(typeName, u"unknown type");
        return false;
    }
    const Type* record = module_->GetType(type.moduleId, type.index);
    if (!record)
        Fail(u"unknown type");
    if (!record->factory)
        FailAbout(typeName, u"you can't create variables of this type");

    for (;;) {
        if (!lexer_.Next() || lexer_.kind != tokenIdentifier)
            Fail(u"object name expected");
        const std::u16string name = lexer_.identifier;
        const std::u16string full = FullName(name);
        if (module_->HasName(full))
            FailAbout(name, u"redifinition");
        if (!module_->IsType(type.moduleId, type.index))
            Fail(u"unknown type");
        // The variable is registered before its initializer is read, so its own name already
        // resolves there, and its index is the last one in the table.
        module_->AddVariable(nullptr, full, type.index, isConst ? 1 : 0);
        const int32_t index = static_cast<int32_t>(module_->GetVariableCount() - 1);
        Emit(codeNewLocal, type.moduleId, type.index);
        // This is the left operand of a possible initializer, so it has to be on the stack before
        // the value's code.
        Emit(codePushVariable, module_->GetId(), index);

        lexer_.Next();
        if (IsOperator(opAssign)) {
            const uint32_t leftEnd = out_->size;
            lexer_.Next();
            // The comma is shut out here because it separates declarators: in "int a = 1, b = 2"
            // the first value ends after 1.
            const TypeRef value = CompileExpression(false);
            // The target is described as not const even for a const variable. Its initialization
            // is an ordinary assignment, and FitOf would refuse a const operand for a parameter
            // the operator changes.
            const Choice choice = ResolveOperator(opAssign, TypeRef{type.moduleId, type.index, false}, &value);
            InsertConversion(leftEnd, choice.conversions[0]);
            EmitConversion(choice.conversions[1]);
            Emit(codeCallOperator, choice.moduleId, opAssign, choice.index);
        } else if (isConst) {
            FailAbout(name, u"const object must be initialized");
        }
        // Any token that isn't an operator ends the list, and the caller then insists on a
        // semicolon. An operator other than the comma gets its own message.
        if (lexer_.kind != tokenOperator)
            return true;
        if (lexer_.op != opComma)
            FailAbout(Lexer::OperatorText(lexer_.op), u"bad operator at object definition");
    }
}

// A semicolon or closing brace here means that there is no expression: nothing is emitted and the
// token stays for the caller to judge.
TypeRef Compiler::CompileExpression(bool allowComma)
{
    if (IsPunct(punctSemicolon) || IsPunct(punctCloseBrace))
        return kEmpty;
    return CompileLevel(1, allowComma);
}

// Levels 1 to 10 are binary precedences, the higher binding tighter, and level 11 is a single
// operand. The right side is compiled one level up, so operators of equal precedence group from
// the left: a - b - c emits a, b, subtract, c, subtract. An operator that doesn't belong to this
// level stays the current token for an outer one.
TypeRef Compiler::CompileLevel(int32_t level, bool allowComma)
{
    if (level >= 11)
        return CompileOperand();
    TypeRef left = CompileLevel(level + 1, allowComma);
    while (lexer_.kind == tokenOperator && lexer_.op >= opEqual &&
           module_->GetOperator(lexer_.op).precedence == level && (allowComma || lexer_.op != opComma)) {
        const int32_t op = lexer_.op;
        // The right operand's code starts here. Splices within that operand happen behind this
        // offset, so it is still valid when the left conversion goes in.
        const uint32_t leftEnd = out_->size;
        // A missing right operand is an error, not an operator that quietly vanishes.
        lexer_.Next();
        const TypeRef value = CompileLevel(level + 1, allowComma);
        if (op == opComma) {
            // A void operand pushed nothing, so there is nothing for the comma to drop.
            const TypeRef voidType = SystemType(typeVoid);
            if (!left.SameType(voidType) && !value.SameType(voidType))
                Emit(codeCallOperator, 0, opComma, 0);
            // The comma takes operands of any type without overload resolution, and the right one
            // gives the type of the whole.
            left = value;
        } else {
            const Choice choice = ResolveOperator(op, left, &value);
            InsertConversion(leftEnd, choice.conversions[0]);
            EmitConversion(choice.conversions[1]);
            Emit(codeCallOperator, choice.moduleId, op, choice.index);
            left = choice.result;
        }
    }
    return left;
}

// Compiles one operand and leaves the lexer on the token after it. Calls, constants, parentheses
// and prefix operators all end here, and as prefix operators recurse into this method they bind
// tighter than any binary one: -a * b is (-a) * b.
TypeRef Compiler::CompileOperand()
{
    Enter();
    TypeRef result;
    switch (lexer_.kind) {
    case tokenPunct:
        if (!IsPunct(punctOpenParen))
            Fail(u"unexpected end");
        lexer_.Next();
        // Parentheses allow the comma again, so f((a, b)) passes one argument.
        result = CompileExpression(true);
        if (!IsPunct(punctCloseParen))
            Fail(u"')' expected");
        lexer_.Next();
        break;
    case tokenOperator: {
        // A sign at the start of an operand arrives as the binary operator and is replaced by the
        // unary one, which has its own overloads.
        int32_t op = lexer_.op;
        if (op == opAdd)
            op = opPlus;
        else if (op == opSub)
            op = opMinus;
        else if (op != opIncrement && op != opDecrement && op != opNot)
            Fail(u"unexpected end");
        lexer_.Next();
        const TypeRef operand = CompileOperand();
        const Choice choice = ResolveOperator(op, operand, nullptr);
        // The operand's code is the last thing in the buffer, so its conversion can simply be
        // appended.
        EmitConversion(choice.conversions[0]);
        Emit(codeCallOperator, choice.moduleId, op, choice.index);
        result = choice.result;
        break;
    }
    case tokenReal:
    case tokenInt:
    case tokenBool:
    case tokenString: {
        const TypeId type = lexer_.kind == tokenReal ? typeReal
                          : lexer_.kind == tokenInt  ? typeInt
                          : lexer_.kind == tokenBool ? typeBool
                                                     : typeString;
        // A constant is the instruction, module 0, the type id and then the value itself; an int
        // constant takes 1 + 4 + 4 + 4 = 13 bytes.
        EmitByte(codePushConstant);
        EmitInt(0);
        EmitInt(type);
        if (type == typeReal)
            *out_ << lexer_.realValue;
        else if (type == typeInt)
            EmitInt(lexer_.intValue);
        else if (type == typeBool)
            *out_ << lexer_.boolValue;
        else
            out_->WriteString(lexer_.literal);
        lexer_.Next();
        result = SystemType(type);
        break;
    }
    case tokenIdentifier: {
        const std::u16string name = FullName(ReadQualifiedName());
        const NameEntry entry = module_->FindName(name);
        if (entry.kind == nameVariable) {
            const VariableEntry* variable = module_->GetVariable(entry.moduleId, entry.index);
            if (!variable)
                Fail(u"internal error");
            Emit(codePushVariable, entry.moduleId, entry.index);
            // The const mark travels with the operand, and this is what makes an assignment to a
            // const variable fail to resolve.
            result = TypeRef{0, variable->typeIndex, variable->isConst != 0};
        } else if (entry.kind == nameFunction) {
            result = CompileCall(name);
        } else {
            FailAbout(name, u"undeclared identifier");
        }
        break;
    }
    case tokenKeyword:
        Fail(u"wrong use of '" + Lexer::KeywordText(lexer_.keyword) + u"' keyword");
    default:
        Fail(u"unexpected end");
    }
    Leave();
    return result;
}

// Arguments are compiled left to right before the overload is known, since their types decide it.
// The end of each one's code is kept so that conversions can be put in afterwards.
TypeRef Compiler::CompileCall(const std::u16string& name)
{
    if (!IsPunct(punctOpenParen))
        Fail(u"'(' : expected");
    lexer_.Next();
    std::vector<TypeRef> arguments;
    std::vector<uint32_t> ends;   // where each argument's code ends
    while (!IsPunct(punctCloseParen)) {
        if (!arguments.empty()) {
            if (!IsOperator(opComma))
                Fail(u"',' : expected");
            lexer_.Next();
        }
        const TypeRef argument = CompileExpression(false);
        if (argument.IsNone())
            Fail(u"invalid function call");
        arguments.push_back(argument);
        ends.push_back(out_->size);
    }
    lexer_.Next();

    const Choice choice = ResolveFunction(name, arguments);
    // Last first, so that the ends of the earlier arguments stay where they are.
    for (size_t i = arguments.size(); i-- > 0;)
        InsertConversion(ends[i], choice.conversions[i]);
    // The result type comes from the chosen overload, so overloads of one name may differ in it.
    Emit(codeCallFunction, choice.moduleId, choice.index, choice.overload);
    return choice.result;
}

// Joins a:b:c into one name. The lexer ends on the first token after the name, so callers must not
// advance again.
std::u16string Compiler::ReadQualifiedName()
{
    std::u16string name = lexer_.identifier;
    while (lexer_.Next() && IsPunct(punctColon)) {
        if (!lexer_.Next() || lexer_.kind != tokenIdentifier)
            Fail(u"identifier expected");
        name += u':';
        name += lexer_.identifier;
    }
    return name;
}

std::u16string Compiler::FullName(const std::u16string& name) const
{
    return prefix_.empty() ? name : prefix_ + u":" + name;
}

// Tells whether an argument can stand for a parameter, directly or through one conversion
// operator; conversions aren't chained. The first match in the order of the visible modules is
// taken, and the output is written in that case alone, so the caller passes in an empty one.
Compiler::Fit Compiler::FitOf(const TypeRef& argument, const TypeRef& parameter, Conversion& conversion) const
{
    if (argument.SameType(parameter) && (parameter.isConst || !argument.isConst))
        return Fit::exact;
    // A parameter that is not const is the variable an operator changes: only a
    // variable of exactly its type will do.
    if (!parameter.isConst)
        return Fit::none;
    for (const auto& [id, visible] : module_->GetVisibleModules()) {
        const Module* m = visible.Get();
        if (!m)
            continue;
        const auto& overloads = m->GetOperator(opConversion).overloads;
        for (size_t i = 0; i < overloads.size(); ++i) {
            const OperatorOverload& o = overloads[i];
            if (o.result.SameType(parameter) && o.first.SameType(argument) && (o.first.isConst || !argument.isConst)) {
                conversion = {id, static_cast<int32_t>(i)};
                return Fit::converted;
            }
        }
    }
    return Fit::none;
}

// Returns how many candidates fit and fills the choice with the first. An exact match wins at once
// and counts as 1, even if others would fit by conversion. Otherwise fits aren't ranked: an int
// argument that converts to both real and string gives 2, which the callers report as ambiguous.
// Candidates must already have the right number of parameters.
int32_t Compiler::Choose(const std::vector<TypeRef>& arguments, Choice& choice)
{
    const size_t n = arguments.size();
    // At least two entries, so that a caller may read both operand conversions. The choice points
    // into this vector, so it must be used before the next resolution overwrites it.
    chosen_.assign(std::max<size_t>(n, 2), Conversion{});
    for (const Candidate& c : candidates_) {
        bool exact = true;
        for (size_t k = 0; k < n && exact; ++k) {
            const TypeRef& parameter = c.Parameter(k);
            exact = arguments[k].SameType(parameter) && (parameter.isConst || !arguments[k].isConst);
        }
        if (exact) {
            choice = {c.moduleId, c.index, c.overload, c.result, chosen_.data()};
            return 1;
        }
    }
    int32_t fitting = 0;
    for (const Candidate& c : candidates_) {
        // Starts empty for each candidate, so that conversions found for a rejected one don't leak
        // into the next.
        trial_.assign(chosen_.size(), Conversion{});
        bool fits = true;
        for (size_t k = 0; k < n && fits; ++k)
            fits = FitOf(arguments[k], c.Parameter(k), trial_[k]) != Fit::none;
        if (fits && ++fitting == 1) {
            chosen_ = trial_;
            choice = {c.moduleId, c.index, c.overload, c.result, nullptr};
        }
    }
    // Set after the loop, when the vector no longer changes. With no fit the entries are all
    // empty.
    choice.conversions = chosen_.data();
    return fitting;
}

// Gathers the operator's overloads from all visible modules, so operand types alone decide between
// them. A null second operand means a unary operator, and then the second parameter isn't
// compared.
Compiler::Choice Compiler::ResolveOperator(int32_t op, const TypeRef& first, const TypeRef* second)
{
    candidates_.clear();
    for (const auto& [id, visible] : module_->GetVisibleModules()) {
        if (const Module* m = visible.Get()) {
            const auto& overloads = m->GetOperator(op).overloads;
            for (size_t i = 0; i < overloads.size(); ++i)
                candidates_.push_back({id, static_cast<int32_t>(i), 0, overloads[i].result,
                                       {overloads[i].first, overloads[i].second}, nullptr});
        }
    }
    operands_.assign(1, first);
    if (second)
        operands_.push_back(*second);
    Choice choice;
    const int32_t fitting = Choose(operands_, choice);
    const std::u16string text = Lexer::OperatorText(op);
    if (fitting == 0)
        Fail(u"'operator " + text + u" ( " + TypeList(operands_) + u" )' : isn't defined or there is no aceptable conversion");
    if (fitting > 1)
        FailAbout(text, u"unable to resolve operator overload");
    return choice;
}

Compiler::Choice Compiler::ResolveFunction(const std::u16string& name, const std::vector<TypeRef>& arguments)
{
    // In each visible module, the overloads of the function the name resolves to there.
    candidates_.clear();
    // Separates two errors: no overload with this many parameters, and one with the right number
    // whose types don't fit.
    bool countFits = false;
    for (const auto& [id, visible] : module_->GetVisibleModules()) {
        const Module* m = visible.Get();
        if (!m)
            continue;
        const NameEntry entry = m->FindOwnName(name, true);
        const Function* function = entry.kind == nameFunction ? module_->GetFunction(entry.moduleId, entry.index) : nullptr;
        if (!function)
            continue;
        for (size_t i = 0; i < function->overloads.size(); ++i) {
            const FunctionOverload& overload = *function->overloads[i];
            if (overload.parameters.size() != arguments.size())
                continue;
            countFits = true;
            // The module and index come from the entry, not from the module searched, since the
            // call instruction must name the place where the function was found.
            candidates_.push_back({entry.moduleId, entry.index, static_cast<int32_t>(i), overload.result, {},
                                   &overload.parameters});
        }
    }
    if (!countFits)
        FailAbout(name, u"no overloaded function takes " + IntToStr(static_cast<int32_t>(arguments.size())) +
                            u" parameter(s)");
    Choice choice;
    const int32_t fitting = Choose(arguments, choice);
    if (fitting == 0)
        Fail(u"'function " + name + u" ( " + TypeList(arguments) +
             u" )' : isn't defined or there is no aceptable conversion");
    if (fitting > 1)
        FailAbout(name, u"unable to resolve function overload");
    return choice;
}

std::u16string Compiler::TypeList(const std::vector<TypeRef>& types) const
{
    std::u16string text;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i)
            text += u", ";
        text += module_->TypeText(types[i]);
    }
    return text;
}

void Compiler::Write(const uint8_t* bytes, uint32_t n) { out_->Write(bytes, n); }

void Compiler::EmitByte(uint8_t value) { Write(&value, 1); }

namespace {

// Writes the lowest byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0. Returns
// the position after it, so that calls nest with the innermost operand first.
uint8_t* Put(uint8_t* p, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
    return p + 4;
}

} // namespace

void Compiler::EmitInt(int32_t value)
{
    uint8_t bytes[4];
    Put(bytes, value);
    Write(bytes, 4);
}

void Compiler::Emit(uint8_t code, int32_t a, int32_t b)
{
    uint8_t bytes[9] = {code};
    Put(Put(bytes + 1, a), b);
    Write(bytes, sizeof bytes);
}

void Compiler::Emit(uint8_t code, int32_t a, int32_t b, int32_t c)
{
    uint8_t bytes[13] = {code};
    Put(Put(Put(bytes + 1, a), b), c);
    Write(bytes, sizeof bytes);
}

void Compiler::EmitConversion(const Conversion& conversion)
{
    if (conversion.moduleId >= 0)
        Emit(codeCallOperator, conversion.moduleId, opConversion, conversion.index);
}

// The operand before the one just compiled needs converting: its conversion goes where
// that operand's code ends, and what was compiled since moves up.
void Compiler::InsertConversion(uint32_t at, const Conversion& conversion)
{
    if (conversion.moduleId < 0)
        return;
    const uint32_t end = out_->size;
    EmitConversion(conversion);
    const uint32_t n = out_->size - end;
    // A conversion call is 13 bytes, which must fit in here; a longer instruction needs a larger
    // array.
    uint8_t call[16];
    std::memcpy(call, out_->buffer + end, n);
    // The ranges can overlap, which memcpy doesn't allow.
    std::memmove(out_->buffer + at + n, out_->buffer + at, end - at);
    std::memcpy(out_->buffer + at, call, n);
}

} // namespace x::script
