#include "engine/frame/zoResource.h"

#include "engine/frame/zoProgram.h"
#include "engine/frame/zoResourceControl.h"

namespace zo {

namespace {

uint64_t nextSerial = 0;

} // namespace

// The registry is gone once the contexts are released at exit; resources that outlive
// it have nobody left to tell.
Resource::~Resource()
{
    if (!name_.empty())
        if (ResourceControl* control = ResourceControl::Instance())
            control->Unregister(name_);
}

void Resource::Load(const char16_t* name) { SetName(name ? name : u""); }

void Resource::RestoreDeviceObjects()
{
    if (!name_.empty()) {
        const std::u16string name = name_;
        Load(name.c_str());
    }
    FireChanged();
}

void Resource::SetName(const std::u16string& name)
{
    if (name == name_)
        return;
    ResourceControl* control = ResourceControl::Instance();
    if (control && !name_.empty())
        control->Unregister(name_);
    name_ = name;
    // No name, no entry: the destructor drops only a name it holds.
    if (control && !name_.empty())
        control->Register(name_, this);
    if (Program* program = GetProgram())
        program->Log(u"^4" + name_ + u" loaded\n", false);
}

CustomResource::CustomResource() : serial_(++nextSerial)
{
    if (ResourceControl* control = ResourceControl::Instance())
        control->Add(this);
}

CustomResource::~CustomResource()
{
    if (ResourceControl* control = ResourceControl::Instance())
        control->Remove(this);
}

} // namespace zo
