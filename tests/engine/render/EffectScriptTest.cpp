/*
 * Checks the small command language in a technique's Script annotation, from its text to the calls
 * on the device. Load turns the text into a list of commands, or throws with the number of the
 * instruction that failed. After Reset, NextPass runs commands until one yields a pass, returns
 * that pass's index, and answers -1 at the end. The fixture wraps a script in shader source, loads
 * it and steps through it, while the recording device keeps the calls the commands made. The last
 * test also needs a global pipeline with a light filter, from which the shadow map commands take
 * their light.
 */
#include "EffectTestSupport.h"

#include "base/xException.h"
#include "engine/render/zoEffectFlowCommands.h"
#include "engine/render/zoEffectScript.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoEffectTargetCommands.h"
#include "engine/render/zoLightShadowSource.h"
#include "engine/render/zoPipeline.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace {

using test::Narrow;

// The parameters every script below may name.
constexpr const char* kParameters = R"(
int count = 3;
int two = 2;
int zero = 0;
bool no = false;
bool yes = true;
texture texScene;
texture texHeld;
float4 clearColour = {1, 0, 0, 1};
float clearDepth = 0.25;
float clearStencil = 2.6;
float4 halfRect = {0.25, 0.5, 0.75, 1};
float4 depthRange = {0.125, 0.5, 0, 0};
)";

// Results are given as indexes into this list: a is 0, b is 1 and c is 2.
constexpr const char* kPasses = "pass a { } pass b { } pass c { }";

class EffectScripts : public rendertest::EffectFixture {
protected:
    // An effect of one technique with three passes; a null script gives no annotation.
    std::string Source(const char* script, const char* passes = kPasses) const
    {
        // The script is put between quotes as it stands, so it must not hold a double quote of its
        // own. Null leaves the annotation out, while an empty text still writes one.
        std::string annotation = script ? std::string("< string Script = \"") + script + "\"; >" : "";
        return std::string(kParameters) + "technique T " + annotation + " { " + passes + " }\n";
    }
    // Loads the file; the load error's text, empty when it loaded.
    std::u16string TryLoad(const std::string& name, x::H<zo::Effect>& effect)
    {
        // On success the fixture's list gets a reference as well; on failure the effect stays with
        // the caller alone. File names are widened character by character, so they must be plain
        // ASCII.
        effect = new zo::Effect;
        try {
            effect->Load((u"effects\\" + std::u16string(name.begin(), name.end())).c_str());
        } catch (const x::Exception& e) {
            return e.GetText();
        }
        effects.push_back(effect);
        return {};
    }
    zo::EffectScript& ScriptOf(zo::Effect& effect)
    {
        // Takes the first technique. A technique without a Script annotation has a script object
        // too, so the cases without one can use this as well.
        zo::EffectTechnique* technique = effect.GetTechniques().at(0).GetPtr();
        return *technique->script;
    }
    // The passes the technique's script yields from its start, at most 20.
    static std::vector<int32_t> Yielded(zo::EffectScript& script)
    {
        // Reset brings the script back to its first command. The limit of 20 is well above the
        // longest expected list, nine passes, and keeps a loop that never ends from hanging the
        // test.
        std::vector<int32_t> passes;
        script.Reset();
        for (int32_t pass = script.NextPass(); pass != -1 && passes.size() < 20; pass = script.NextPass())
            passes.push_back(pass);
        return passes;
    }
    // The recorder numbers its objects: the numbers become '*'.
    static std::vector<std::string> Numbered(std::vector<std::string> calls)
    {
        // "SetRenderTarget(0,backbuffer3)" becomes "SetRenderTarget(0,backbuffer*)". The numbers
        // depend on how many objects were made before, so comparing them would tie one case to the
        // others.
        for (std::string& call : calls)
            for (const char* name : {"backbuffer", "autodepth", "level"})
                for (size_t at = call.find(name); at != std::string::npos; at = call.find(name, at + 1)) {
                    size_t end = at + std::strlen(name);
                    size_t digits = end;
                    // The cast is needed because isdigit is undefined for negative char values.
                    while (digits < call.size() && std::isdigit(static_cast<unsigned char>(call[digits])))
                        ++digits;
                    call.replace(end, digits - end, "*");
                }
        return calls;
    }
    // The device calls starting with one of the prefixes, in order.
    std::vector<std::string> Calls(std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> out;
        // A call is added once for each prefix it starts with, so no prefix passed in should begin
        // with another one; the opening bracket in names like "Clear(" sees to that.
        for (const std::string& call : script->calls)
            for (const char* prefix : prefixes)
                if (call.rfind(prefix, 0) == 0)
                    out.push_back(call);
        return out;
    }
};

// A script that names no pass runs the technique's passes after its own commands. Once it has a
// Pass command, even one that an If skips, just the named passes run.
TEST_F(EffectScripts, ScriptsYieldTheirPassesOrFailWithTheInstruction)
{
    // The loop count is looked at when LoopEnd is reached, so a body runs at least once: a count
    // of zero still yields b one time. In the nested case three rounds of a, each with two of b,
    // give 0, 1, 1 three times over.
    struct Case {
        const char* script;
        // Reading ends quietly at something that cannot start an instruction, such as the 3 in
        // "Pass=a; 3 Pass=b;" or a lone semicolon, and the commands before it are kept. Inside an
        // instruction the same kind of slip is an error.
        std::vector<int32_t> passes;
        // Instructions count from 0 and columns from 1. In "Pass=a; Pass=3;" the 3 stands in
        // column 14, and for "Pass=a; Pass=b" column 15 is one past the end. An end command must
        // close the block opened last, so an IfEnd inside an open loop does not reach the If
        // around it.
        const char16_t* error;   // the text after the effect's own line; null when it loads
    } cases[] = {
        {nullptr, {0, 1, 2}, nullptr},
        {"", {0, 1, 2}, nullptr},
        {"Pass=b; Pass=a;", {1, 0}, nullptr},
        {"RenderColorTarget=texScene;", {0, 1, 2}, nullptr},
        {"Clear;", {0, 1, 2}, nullptr},
        {"LoopByCount=count; Pass=b; LoopEnd;", {1, 1, 1}, nullptr},
        {"LoopByCount=zero; Pass=b; LoopEnd;", {1}, nullptr},
        {"LoopByCount=count; Pass=a; LoopByCount=two; Pass=b; LoopEnd; LoopEnd;", {0, 1, 1, 0, 1, 1, 0, 1, 1}, nullptr},
        {"If=no; Pass=a; IfEnd; Pass=b;", {1}, nullptr},
        {"If=yes; Pass=a; IfEnd; Pass=b;", {0, 1}, nullptr},
        {"LoopByCount=two; If=no; Pass=a; IfEnd; Pass=c; LoopEnd;", {2, 2}, nullptr},
        {"/* one */ Pass=c; <!-- two --> Pass = a ; // three", {2, 0}, nullptr},
        {"Pass=a; 3 Pass=b;", {0}, nullptr},
        {"Pass=a; ;Pass=b;", {0}, nullptr},
        {"LoopEnd;", {}, u"Error in instruction #0\nLoopEnd : No matching loop by count found"},
        {"If=no; Pass=a;", {}, u"Unexpected end of script"},
        {"LoopByCount=count; Pass=a;", {}, u"Unexpected end of script"},
        {"Pass=a; IfEnd;", {}, u"Error in instruction #1\nIfEnd : No matching if found"},
        {"If=yes; LoopByCount=count; IfEnd;", {}, u"Error in instruction #2\nIfEnd : No matching if found"},
        {"LoopByCount=count; If=yes; LoopEnd;", {}, u"Error in instruction #2\nLoopEnd : No matching loop"},
        {"Pass=a; Pass=3;", {}, u"Error in instruction #1\nsyntax error (line=1, column=14): ';' expected"},
        {"Pass=a ,b;", {}, u"Error in instruction #0\nsyntax error (line=1, column=8): ';' expected"},
        {"Pass=a; Pass=b", {}, u"Error in instruction #1\nsyntax error (line=1, column=15): ';' expected"},
        {"Pass=zz;", {}, u"Error in instruction #0\n'zz' : Unknown pass name"},
        {"Bogus=a;", {}, u"Error in instruction #0\n'Bogus' : Unknown command"},
        {"pass=a;", {}, u"Error in instruction #0\n'pass' : Unknown command"},
        {"Script;", {}, u"Error in instruction #0\n'Script' : Unknown command"},
        {"RenderColorTarget=nothing;", {}, u"Error in instruction #0\n'nothing' : Unknown render target parameter"},
        {"StretchRect=nothing;", {}, u"Error in instruction #0\n'nothing' : Unknown texture name"},
        {"Clear=clearColour,nothing;", {}, u"Error in instruction #0\n'nothing' : Unknown parameter"},
        {"SetViewport=,nothing;", {}, u"Error in instruction #0\n'nothing' : Unknown parameter"},
        {"RenderDepthStencilTarget=nothing;", {}, u"Error in instruction #0\n'nothing' : Unknown depth stencil parameter"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "(no script)");
        const std::string file = "script" + std::to_string(n++) + ".fx";
        Write(file, Source(c.script), "");
        x::H<zo::Effect> effect;
        const std::u16string error = TryLoad(file, effect);
        if (c.error) {
            // The effect names itself on the first line; the script's text follows.
            const size_t line = error.find(u'\n');
            ASSERT_NE(line, std::u16string::npos) << Narrow(error);
            // Just the beginning is compared, as long as the table's text, so a row may give a
            // shortened message.
            EXPECT_EQ(error.substr(line + 1, std::char_traits<char16_t>::length(c.error)), c.error) << Narrow(error);
            // A failed load leaves no script to step through.
            continue;
        }
        ASSERT_EQ(error, u"") << Narrow(error);
        zo::EffectScript& script = ScriptOf(*effect);
        EXPECT_EQ(Yielded(script), c.passes);
        // Loop counters carry over, and each run through reads the count again.
        EXPECT_EQ(Yielded(script), c.passes);
    }
}

TEST_F(EffectScripts, TheImplicitPassesFollowTheCommandsAndAPassScriptRunsWhole)
{
    Write("implicit.fx", Source("RenderColorTarget=texScene;"), "");
    zo::Effect& effect = Load(u"implicit.fx");
    std::vector<std::u16string> classes;
    // Reads the list as built by Load, before any pass is asked for: the implicit passes are
    // ordinary commands placed behind the written one.
    for (const x::H<zo::EffectCommand>& command : ScriptOf(effect).GetCommands())
        classes.push_back(command->GetClass()->GetName());
    EXPECT_EQ(classes, (std::vector<std::u16string>{u"EffectRenderColorTargetCommand", u"EffectPassCommand",
                                                     u"EffectPassCommand", u"EffectPassCommand"}));

    // A pass's own script has no implicit passes, and its Pass commands choose nothing.
    Write("passscript.fx",
          Source(nullptr, "pass a < string Script = \"Pass=b; Clear=clearColour;\"; > { } pass b { }"), "");
    zo::Effect& withPassScript = Load(u"passscript.fx");
    zo::EffectTechnique* technique = withPassScript.GetTechniques().at(0).GetPtr();
    // There is one entry for each pass, and pass b, which has no script, gets an empty one. An
    // implicit pass there would make the second size differ from 0.
    ASSERT_EQ(technique->passScripts.size(), 2u);
    EXPECT_EQ(technique->passScripts[0]->GetCommands().size(), 2u);
    EXPECT_TRUE(technique->passScripts[1]->GetCommands().empty());
    // Cleared so that the count at the end covers the walk alone.
    script->calls.clear();
    withPassScript.Begin(false);
    std::vector<int32_t> begun;
    while (withPassScript.NextPass() && begun.size() < 5)
        begun.push_back(withPassScript.GetCurrentPass());
    withPassScript.End();
    EXPECT_EQ(begun, (std::vector<int32_t>{0, 1}));
    // Clear stands behind "Pass=b" in the script of pass a and still ran, once. A technique's
    // script would have paused at that Pass command, and the walk would have gone on with b.
    EXPECT_EQ(Calls({"Clear("}).size(), 1u);
}

TEST_F(EffectScripts, CommandsDriveTheDevice)
{
    // An argument left empty is skipped: "Clear=,clearDepth" sets just the depth flag, 0x2, and
    // the colour stays at its default. With three arguments the flags add up to 0x7, the colour
    // {1, 0, 0, 1} packs to 0xFFFF0000, and the stencil value 2.6 is rounded to 3.
    struct Case {
        const char* script;
        // The rectangle holds left, top, right and bottom as parts of the 960 by 720 view. For
        // halfRect the left edge is 240 and the right one 720, so the width is 480; the top is 360
        // and the bottom 720, so the height is 360. Of depthRange the first two numbers are used.
        // Commands without arguments, such as "Clear;" and "SetViewport;", make no call.
        std::vector<std::string> calls;
    } cases[] = {
        // Only the depth, to the parameter's value.
        {"Clear=,clearDepth; Pass=a;", {"Clear(0x2,0xFFFFFFFF,0.25,0)"}},
        {"Clear; Pass=a;", {}},
        {"Clear=clearColour,clearDepth,clearStencil; Pass=a;", {"Clear(0x7,0xFFFF0000,0.25,3)"}},
        // The back buffer, and the viewport set again after it.
        {"RenderColorTarget=; Pass=a;", {"SetRenderTarget(0,backbuffer*)", "SetViewport(0,0,960,720,0,1)"}},
        {"SetViewport=halfRect,depthRange; Pass=a;", {"SetViewport(240,360,480,360,0.125,0.5)"}},
        {"SetViewport=halfRect; Pass=a;", {"SetViewport(240,360,480,360,0,1)"}},
        {"SetViewport; Pass=a;", {}},
        {"RenderDepthStencilTarget=; Pass=a;", {"SetDepthStencilSurface(autodepth*)"}},
        // Linear: the recording device stretches with both filters. No texture, no copy.
        {"RenderColorTarget=texScene; StretchRect=texScene; Pass=a;", {"SetRenderTarget(0,level*)", "StretchRect(backbuffer*,level*,2)"}},
        {"StretchRect=texHeld; Pass=a;", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string file = "device" + std::to_string(n++) + ".fx";
        Write(file, Source(c.script), "");
        zo::Effect& effect = Load(std::u16string(file.begin(), file.end()));
        // Each case starts from a full 960 by 720 viewport, since the case before may have left a
        // smaller one and the expected numbers are worked out from this size.
        Device().SetViewport(zo::Viewport());
        Device().currentViewport = zo::Viewport(pf::D3DVIEWPORT9{0, 0, 960, 720, 0, 1});
        // Comes after the viewport was set, or that call would be recorded as one of the script's.
        script->calls.clear();
        // Walking the passes is also what runs the commands, so this must come before the calls
        // are looked at.
        EXPECT_EQ(Yielded(ScriptOf(effect)), std::vector<int32_t>{0});
        EXPECT_EQ(Numbered(Calls({"Clear(", "SetRenderTarget(", "SetViewport(", "SetDepthStencilSurface(", "StretchRect("})), c.calls);
    }
}

TEST_F(EffectScripts, AColourTargetOfItsOwnIsMadeFromTheAnnotationsAndBound)
{
    // Size is a share of the 960 by 720 back buffer, so {0.5, 0.5} gives 480 by 360. AbsoluteSize
    // is in pixels, and a texture with neither takes the full size.
    const char* parameters = R"(
texture quarter < float2 Size = {0.5, 0.5}; string Format = "A8R8G8B8"; >;
texture fixed < float2 AbsoluteSize = {64, 32}; >;
texture full;
textureCUBE cube < float2 AbsoluteSize = {16, 16}; >;
)";
    Write("targets.fx",
          std::string(parameters) +
              "technique T < string Script = \"RenderColorTarget=quarter; Pass=a; RenderColorTarget=fixed; Pass=a; "
              "RenderColorTarget=cube; Pass=a; RenderColorTarget; Pass=a; RenderColorTarget=full;\"; > { pass a { } }\n",
          "");
    zo::Effect& effect = Load(u"targets.fx");
    const auto& commands = ScriptOf(effect).GetCommands();
    // Five target commands and four passes, with no implicit ones since the script names its own.
    // The targets therefore sit at the even positions, and position 6, the one without an
    // argument, is left out of the table because it has no texture.
    ASSERT_EQ(commands.size(), 9u);
    struct Expect {
        size_t command;
        const char* parameter;
        int32_t width, height, faces;
    } expected[] = {{0, "quarter", 480, 360, 1}, {2, "fixed", 64, 32, 1}, {4, "cube", 16, 16, 6}, {8, "full", 960, 720, 1}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.parameter);
        auto* command = x::DynamicCast<zo::EffectRenderColorTargetCommand>(commands[e.command].GetPtr());
        ASSERT_NE(command, nullptr);
        // The script has not run yet, so the target must have been made and bound to its parameter
        // while loading.
        zo::BaseRenderTarget* target = command->GetOwnTarget();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetFaceCount(), e.faces);
        // Width and height are compared just for targets of this flat type; the number of faces is
        // compared for each row.
        if (auto* flat = dynamic_cast<zo::RenderTarget*>(target)) {
            EXPECT_EQ(flat->GetWidth(), e.width);
            EXPECT_EQ(flat->GetHeight(), e.height);
        }
        pf::IDirect3DBaseTexture9* bound = nullptr;
        ASSERT_GE(effect.GetInterface()->GetTexture(effect.GetInterface()->GetParameterByName(nullptr, e.parameter), &bound), 0);
        EXPECT_EQ(bound, target->GetTexture());
        // GetTexture adds a reference for the caller, which has to be given back.
        if (bound)
            bound->Release();
    }
    // Each pass draws into the target the commands before it chose, the last into the
    // back buffer; what follows the last pass runs when the pass after it is asked for.
    script->calls.clear();
    EXPECT_EQ(Yielded(ScriptOf(effect)), (std::vector<int32_t>{0, 0, 0, 0}));
    const std::vector<std::string> targets = Calls({"SetRenderTarget("});
    // The five are quarter, fixed, cube, the back buffer and full. The size is asserted first
    // because the next line reads entry 3, the command without an argument.
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_EQ(Numbered(targets)[3], "SetRenderTarget(0,backbuffer*)");
}

} // namespace

namespace {

// A long loop must be played in full, while a nested one that asks for 1000 * 1000 = 1,000,000
// passes has to be stopped by the script itself.
TEST_F(EffectScripts, ARunIsCutShortOnlyWhereItWouldNotEndInAFrame)
{
    Write("long.fx",
          "int thousand = 1000;\n"
          "technique T < string Script = \"LoopByCount=thousand; Pass=a; LoopEnd;\"; > { pass a { } }\n"
          "technique U < string Type = \"Other\"; string Script = \"LoopByCount=thousand; LoopByCount=thousand; "
          "Pass=a; LoopEnd; LoopEnd;\"; > { pass a { } }\n",
          "");
    zo::Effect& effect = Load(u"long.fx");
    // Has no limit of its own, so it returns only because NextPass in the end answers -1.
    auto count = [](zo::EffectScript& s) {
        s.Reset();
        int32_t n = 0;
        while (s.NextPass() != -1)
            ++n;
        return n;
    };
    EXPECT_EQ(count(ScriptOf(effect)), 1000);
    // The second technique is found by its Type annotation; ScriptOf would give the first one.
    zo::EffectTechnique* nested = effect.GetTechnique(u"Other");
    ASSERT_NE(nested, nullptr);
    const int32_t passes = count(*nested->script);
    // The stop must come after more than one full inner loop, and before the passes alone reach
    // the command limit.
    EXPECT_GT(passes, 1000);
    EXPECT_LT(passes, zo::EffectScript::kMaxCommandsPerRun);
}

} // namespace

namespace {

// A light whose record carries shadow maps: map 2 exists, the others do not.
class ShadowedInfo : public zo::LightInfo, public zo::LightShadowSource {
public:
    // The light hands this object out as a LightInfo; the shadow side is a second base of the same
    // object.
    const zo::LightShadowSettings& GetShadowSettings() const override { return settings; }
    pf::IDirect3DBaseTexture9* GetShadowMapTexture(int32_t index) const override
    {
        // The map is used without a null check here, so it must be set before index 2 is asked
        // for.
        return index == 2 ? map->GetTexture() : nullptr;
    }
    pf::IDirect3DBaseTexture9* GetShadowMask() const override { return nullptr; }
    // Gives out a plain pointer; the map stays owned by this record.
    zo::BaseRenderTarget* GetShadowMap(int32_t index) const override { return index == 2 ? map.GetPtr() : nullptr; }

    zo::LightShadowSettings settings;
    x::H<zo::BaseRenderTarget> map;
};

class ShadowedLight : public zo::PipelineLight {
public:
    // Points into the light itself, so the record is good for as long as the light lives.
    const zo::LightInfo* GetLightRecord() const override { return &info; }
    bool IsLightActive() const override { return true; }
    uint32_t GetLightGroup() const override { return 0; }
    x::Box_<float> GetLightBounds() override { return {}; }
    ShadowedInfo info;
};

// Each NextPass runs one shadow command and then stops at the pass behind it, which lets the three
// commands be checked one at a time.
TEST_F(EffectScripts, ShadowMapsComeFromTheFirstLightOfTheCurrentFilter)
{
    Write("shadow.fx",
          "texture shadow;\n"
          "technique T < string Script = \"ShadowMapTarget=Target1,Map2; Pass=a; ShadowMapTarget=Target1,Map0x3; Pass=a; "
          "GetShadowMap=shadow,Target2; Pass=a;\"; > { pass a { } }\n",
          "");
    zo::Effect& effect = Load(u"shadow.fx");
    x::H<zo::Pipeline> pipeline(new zo::Pipeline);
    zo::SetGlobalPipeline(pipeline);
    ShadowedLight light;
    // Set before the script runs, because the first command already asks for index 2.
    light.info.map = new zo::RenderTarget(16, 16, pf::D3DFMT_UNKNOWN);
    x::H<zo::LightFilter> filter(new zo::AllLightFilter);
    // The filter is given the address of a local, so the light must outlive its use by the script
    // below.
    filter->AddLight(&light);
    pipeline->SetLightFilter(filter.GetPtr());
    // An odd viewport that differs from the 16 by 16 map, so the check can tell that the old one
    // was put back and not replaced by the size of the map.
    Device().SetViewport(zo::Viewport(pf::D3DVIEWPORT9{1, 2, 30, 40, 0, 1}));
    script->calls.clear();

    zo::EffectScript& s = ScriptOf(effect);
    s.Reset();
    EXPECT_EQ(s.NextPass(), 0);
    // The map of index 2 into target 1, and the viewport as it was.
    EXPECT_EQ(Numbered(Calls({"SetRenderTarget(", "SetViewport("})),
              (std::vector<std::string>{"SetRenderTarget(1,level*)", "SetViewport(1,2,30,40,0,1)"}));
    script->calls.clear();
    EXPECT_EQ(s.NextPass(), 0);
    // The second command names a map the record does not have, so the null it gets back clears
    // slot 1 instead of leaving the earlier map there.
    EXPECT_EQ(Calls({"SetRenderTarget("}), (std::vector<std::string>{"SetRenderTarget(1,null)"}));
    // Runs GetShadowMap. The number in Target2 picks the map here, not a target slot: index 2 is
    // the one with a texture, and that texture ends up in the parameter.
    EXPECT_EQ(s.NextPass(), 0);
    pf::IDirect3DBaseTexture9* bound = nullptr;
    effect.GetInterface()->GetTexture(effect.GetInterface()->GetParameterByName(nullptr, "shadow"), &bound);
    EXPECT_EQ(bound, light.info.map->GetTexture());
    if (bound)
        bound->Release();
    // Takes the pipeline out of global use before the light it refers to through the filter goes
    // out of scope.
    zo::SetGlobalPipeline(nullptr);
}

} // namespace
