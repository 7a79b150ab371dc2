// Compiling and running a generated script of 10,000 declarations, each followed by an
// assignment, all with integer arithmetic, beside Lua 5.4 loading and running the same
// program as a chunk in the same process. The counter "vs_lua" of the ratio run is our
// time divided by Lua's (goal: at most 2).
#include "script/xScriptInterpreter.h"
#include "script/xScriptModule.h"
#include "script/xScriptVar.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <stdexcept>
#include <string>

namespace {

constexpr int kDeclarations = 10000;

// v<i> = (v<j> * 3 + i) % 1000 and v<j> = (v<j> + v<i> * 2 - 1) % 1000 with j < i keep
// every value in 0..999, so both languages compute the same numbers.
template <class Text>
Text Program(bool lua)
{
    const char* end = lua ? "\n" : ";\n";
    std::string text = lua ? "v0 = 1\n" : "int v0 = 1;\n";
    for (int i = 1; i < kDeclarations; ++i) {
        const std::string vi = std::string("v").append(std::to_string(i));
        const std::string vj = std::string("v").append(std::to_string((i * 7919) % 10007 % i));
        if (!lua)
            text.append("int ");
        text.append(vi).append(" = (").append(vj).append(" * 3 + ").append(std::to_string(i)).append(") % 1000");
        text.append(end);
        text.append(vj).append(" = (").append(vj).append(" + ").append(vi).append(" * 2 + 1) % 1000").append(end);
    }
    const std::string last = std::string("v").append(std::to_string(kDeclarations - 1));
    text.append(lua ? "result = " : "").append(last).append(end);
    return Text(text.begin(), text.end());
}

const std::u16string& ScriptText()
{
    static const std::u16string text = Program<std::u16string>(false);
    return text;
}

const std::string& LuaText()
{
    static const std::string text = Program<std::string>(true);
    return text;
}

std::u16string gPrinted;
void Keep(const std::u16string& text) { gPrinted = text; }

double TimeOurs()
{
    x::script::PrintFunc = &Keep;
    x::script::Environment environment;
    x::script::Module module(&environment);
    const auto start = std::chrono::steady_clock::now();
    module.Compile(ScriptText());
    module.Run(0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeLua()
{
    lua_State* state = luaL_newstate();
    const std::string& text = LuaText();
    const auto start = std::chrono::steady_clock::now();
    if (luaL_loadbuffer(state, text.data(), text.size(), "bench") != LUA_OK || lua_pcall(state, 0, 0, 0) != LUA_OK)
        throw std::runtime_error(lua_tostring(state, -1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lua_getglobal(state, "result");
    gPrinted = std::u16string(u"lua ") + char16_t(u'0' + lua_tointeger(state, -1) % 10);
    lua_close(state);
    return seconds;
}

void BM_Script_Ours(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(TimeOurs());
}

void BM_Script_Lua(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(TimeLua());
}

void BM_Script_Ratio(benchmark::State& state)
{
    double ours = 0, lua = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            ours += TimeOurs();
            lua += TimeLua();
        }
    }
    state.counters["vs_lua"] = ours / lua;
}

BENCHMARK(BM_Script_Ours)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Script_Lua)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Script_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
