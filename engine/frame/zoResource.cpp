#include "engine/frame/zoResource.h"

#include "engine/frame/zoProgram.h"
#include "engine/frame/zoResourceControl.h"

namespace zo {

namespace {

uint64_t nextSerial = 0;

} // namespace

Resource::~Resource()
{
    if (!name_.empty())
        ResourceControl::Instance()->Unregister(name_);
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
    if (!name_.empty())
        control->Unregister(name_);
    name_ = name;
    control->Register(name_, this);
    if (Program* program = GetProgram())
        program->Log(u"^4" + name_ + u" loaded\n", false);
}

CustomResource::CustomResource() : serial_(++nextSerial) { ResourceControl::Instance()->Add(this); }

CustomResource::~CustomResource() { ResourceControl::Instance()->Remove(this); }

} // namespace zo
