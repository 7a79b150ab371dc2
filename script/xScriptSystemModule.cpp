/*
 * Fills the module in which scripts find the built-in types, constants, functions and operators.
 * The constructor does it all: types first, then the constants typed by them, then the function
 * and operator tables, whose rows become overloads one by one.
 */
#include "script/xScriptSystemModule.h"

#include "script/xScriptFunctions.h"
#include "script/xScriptOperators.h"

namespace x::script {

namespace {

// Single precision widened to double, as the constants have always been stored.
constexpr double kPi = static_cast<double>(3.14159265358979323846f);
constexpr double kE = static_cast<double>(2.71828182845904523536f);

std::unique_ptr<Type> MakeType(VarFactory factory)
{
    auto type = std::make_unique<Type>();
    type->factory = factory;
    return type;
}

} // namespace

SystemModule::SystemModule(Environment* environment) : Module(environment)
{
    // The order counts: AddVariable below takes typeReal as a type index, so each type must land
    // at the index its TypeId stands for.
    AddType(u"void", MakeType(nullptr));
    AddType(u"int", MakeType(&IntVar::Create));
    AddType(u"bool", MakeType(&BoolVar::Create));
    AddType(u"real", MakeType(&RealVar::Create));
    AddType(u"string", MakeType(&StringVar::Create));

    AddVariable(new RealVar(kPi), u"pi", typeReal, 1);
    AddVariable(new RealVar(kE), u"e", typeReal, 1);

    for (const BuiltinFunction& f : BuiltinFunctions()) {
        auto overload = std::make_unique<FunctionOverload>();
        overload->result = SystemType(f.result);
        for (int32_t i = 0; i < f.parameterCount; ++i)
            overload->parameters.push_back(SystemType(f.parameters[i]));
        overload->function = f.body;
        AddFunction(std::u16string(f.name), std::move(overload));
    }

    for (const BuiltinOperator& o : BuiltinOperators()) {
        OperatorOverload overload;
        overload.result = SystemType(o.result);
        overload.first = SystemType(o.first, !o.firstIsVar);
        // Unary operators and conversions carry -1 here, and their overload keeps its default
        // second type.
        if (o.second >= 0)
            overload.second = SystemType(static_cast<TypeId>(o.second));
        overload.function = o.body;
        AddOperator(o.op, overload);
    }
}

SystemModule::~SystemModule() = default;

} // namespace x::script
