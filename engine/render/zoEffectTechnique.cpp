/*
 * Turns one technique of a D3DX effect into an object whose scripts, render order, mesh filters
 * and pass conditions are read once, in the constructor. The technique's description supplies the
 * pass and annotation counts that bound the three loading steps, and these share the stored handle
 * and the owner's D3DX interface. Pass scripts and pass conditions are both indexed by pass
 * number, so the two lists have to stay the same length. A script error leaves the constructor as
 * an exception, while an unreadable annotation or pass is skipped.
 */
#include "engine/render/zoEffectTechnique.h"

#include "base/xCommandLine.h"
#include "base/xException.h"
#include "base/xStr.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoRenderOrder.h"

namespace zo {

namespace {

constexpr char16_t kMeshFilterMark[] = u"MeshFilter";

// The annotation's text; empty when it is no string or cannot be read.
std::u16string AnnotationText(pf::ID3DXEffect* fx, pf::D3DXHANDLE annotation)
{
    const char* text = nullptr;
    if (fx->GetString(annotation, &text) < 0 || !text)
        return {};
    return x::ToWide(text);
}

} // namespace

EffectTechnique::EffectTechnique(Effect* owner, pf::D3DXHANDLE technique, int32_t entry, bool softwareVertexProcessing)
    : needsSoftwareVertexProcessing(softwareVertexProcessing), effect(owner), handle(technique), tableIndex(entry)
{
    // The initialiser list has already stored the handle, which the three steps below read; they
    // must not run before it is set.
    const pf::D3DXTECHNIQUE_DESC description = owner->GetTechniqueDesc(technique);
    name = x::ToWide(description.Name);
    LoadScripts(owner, description.Passes);
    ReadAnnotations(owner, description.Annotations);
    MakePassConditions(owner, description.Passes);
}

void EffectTechnique::LoadScripts(Effect* owner, uint32_t passes)
{
    pf::ID3DXEffect* fx = owner->GetInterface();
    script = new EffectScript;
    try {
        script->Load(owner, handle);
    } catch (const x::Exception& e) {
        throw x::Exception(u"Error in effect script (filename = " + owner->GetName() + u")\n" + e.GetText(), 0, true);
    }
    for (uint32_t pass = 0; pass < passes; ++pass) {
        // The smart pointer owns the script before Load runs, so a throw releases it and the list
        // receives no half-loaded entry.
        x::H<EffectScript> passScript(new EffectScript);
        try {
            passScript->Load(owner, fx->GetPass(handle, pass));
        } catch (const x::Exception& e) {
            // The pass number in the message counts from 0, as GetPass does.
            throw x::Exception(u"Error in effect script (filename = " + owner->GetName() + u", pass = " +
                                   x::UIntToString(pass) + u")\n" + e.GetText(),
                               0, true);
        }
        passScripts.push_back(passScript);
    }
}

void EffectTechnique::ReadAnnotations(Effect* owner, uint32_t annotations)
{
    pf::ID3DXEffect* fx = owner->GetInterface();
    // The default comes first because the loop overwrites it. The annotations are taken in the
    // effect's order and the last one that sets an order wins: "renderPhase" after a true
    // "alphaBlend" replaces Transparent, and the other way round Transparent replaces the phase.
    renderOrder = GetRenderOrderId(u"Opaque");
    for (uint32_t i = 0; i < annotations; ++i) {
        const pf::D3DXHANDLE annotation = fx->GetAnnotation(handle, i);
        pf::D3DXPARAMETER_DESC description{};
        if (!annotation || fx->GetParameterDesc(annotation, &description) < 0 || !description.Name)
            continue;
        const std::u16string annotationName = x::ToWide(description.Name);
        const bool isString = description.Type == pf::D3DXPT_STRING;
        if (annotationName == u"alphaBlend" && description.Class == pf::D3DXPC_SCALAR &&
            description.Type == pf::D3DXPT_BOOL) {
            int32_t value = 0;
            // A true value changes the order only while a render pipeline exists; without one the
            // technique keeps the order it had.
            if (fx->GetBool(annotation, &value) >= 0 && value && HasRenderPipeline())
                renderOrder = GetRenderOrderId(u"Transparent");
        }
        const size_t mark = annotationName.find(kMeshFilterMark);
        if (mark != std::u16string::npos) {
            // The text before the mark picks the kind of filter: "BoneMeshFilter" has its mark at
            // 4 and asks for "Bone". Anything after the mark is ignored, and a name that yields no
            // filter is passed over.
            x::H<MeshFilter> filter(CreateMeshFilter(annotationName.substr(0, mark)));
            if (filter) {
                // Only a string annotation carries parameters, split into words like a command
                // line. One of another type still adds its filter, with the settings it was
                // created with.
                if (isString) {
                    std::vector<std::u16string> words;
                    const std::u16string text = AnnotationText(fx, annotation);
                    x::SplitCommandLine(words, text.c_str());
                    filter->SetParameters(words);
                }
                if (!meshFilters)
                    meshFilters = new MeshFilterGroup;
                meshFilters->Add(filter);
            }
        }
        if (annotationName == u"renderPhase" && isString)
            renderOrder = GetRenderOrderId(AnnotationText(fx, annotation));
    }
}

void EffectTechnique::MakePassConditions(Effect* owner, uint32_t passes)
{
    // Sized before anything can return or skip, so each pass has a group, if an empty one, and
    // indexing by pass number holds even without factories.
    passConditions.assign(passes, EffectPassConditionGroup());
    EffectPartFactoryGroup<EffectPassCondition>* factories = GetEffectPassConditionFactories();
    if (!factories)
        return;
    pf::ID3DXEffect* fx = owner->GetInterface();
    for (uint32_t pass = 0; pass < passes; ++pass) {
        const pf::D3DXHANDLE passHandle = fx->GetPass(handle, pass);
        pf::D3DXPASS_DESC passDescription{};
        if (!passHandle || fx->GetPassDesc(passHandle, &passDescription) < 0)
            continue;
        for (uint32_t i = 0; i < passDescription.Annotations; ++i) {
            const pf::D3DXHANDLE annotation = fx->GetAnnotation(passHandle, i);
            pf::D3DXPARAMETER_DESC description{};
            if (!annotation || fx->GetParameterDesc(annotation, &description) < 0)
                continue;
            passConditions[pass].Add(x::H<EffectPassCondition>(factories->Create(owner, annotation, description)));
        }
    }
}

} // namespace zo
