/*
 * Keeps run-time descriptions of classes: their bases, members, ids and factories. A class takes
 * its id and enters the process-wide registry through Register or RegisterAbstract, while AddBase
 * links it into the tree and copies what the base holds at that moment. A base must therefore be
 * complete, with its id taken, before a class is derived from it. Lookups and object creation then
 * go through the registry by name or factory, and problems are reported through ReflectionError
 * instead of being thrown.
 */
#include "base/xReflection.h"

#include "base/xCRC.h"
#include "base/xCodePage.h"
#include "base/xLogOutput.h"

#include "platform/os/pfUtf8.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace x {

namespace {

// Made on first use: the first error may come before this file's own initialisers ran.
struct ReflectionErrorBox {
    std::mutex lock;
    ReflectionErrorFunc box = nullptr;
    // Texts reported while no box is set, oldest first; guarded by lock, as box is.
    std::vector<std::u16string> waiting;
};

ReflectionErrorBox& ErrorBox()
{
    static ReflectionErrorBox errorBox;
    return errorBox;
}

} // namespace

// Writes to stderr first and flushes, so the text is out even if the log or the box then fails.
void LogReflectionError(const std::u16string& text)
{
    const std::string line = "Reflection error: " + pf::Utf16ToUtf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    LogOutput(u"^1Reflection error: " + text + u"\n");
    ReflectionErrorFunc box = nullptr;
    {
        // Reading the box and queueing the text happen under one lock, so a box set at the same
        // moment either gets the text from the queue or is seen here.
        std::lock_guard guard(ErrorBox().lock);
        box = ErrorBox().box;
        if (!box)
            ErrorBox().waiting.push_back(text);
    }
    // Called with the lock released: the box may itself report an error, and the mutex is not
    // recursive.
    if (box)
        box(text);
}

// Installs the box and hands it the texts that waited. A null box removes the current one, and
// later errors queue up again.
void SetReflectionErrorBox(ReflectionErrorFunc box)
{
    std::vector<std::u16string> waiting;
    {
        std::lock_guard guard(ErrorBox().lock);
        ErrorBox().box = box;
        // Swapping empties the queue under the lock, so each waiting text is delivered once. With
        // a null box the local list stays empty and the loop below never calls it.
        if (box)
            waiting.swap(ErrorBox().waiting);
    }
    for (const std::u16string& text : waiting)
        box(text);
}

// The code below reports through this variable, so replacing it redirects stderr, log and box
// together.
ReflectionErrorFunc ReflectionError = &LogReflectionError;

// --- Class ---------------------------------------------------------------------------

Class* Class::GetBase(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= bases_.size())
        return nullptr;
    return bases_[static_cast<size_t>(index)];
}

ClassProperty* Class::FindProperty(const std::u16string& name) const
{
    for (int32_t i = 0, n = GetPropertyCount(); i < n; ++i)
        if (ClassProperty* p = GetProperty(i); p && p->GetName() == name)
            return p;
    return nullptr;
}

ChildProperty* Class::FindChildProperty(const std::u16string& name) const
{
    for (int32_t i = 0, n = GetChildPropertyCount(); i < n; ++i)
        if (ChildProperty* p = GetChildProperty(i); p && p->GetName() == name)
            return p;
    return nullptr;
}

// Visits the class before its derived classes, depth first. A class with two bases stands in the
// derived list of both, so it is visited once along each path.
void Class::Visit(ClassVisitor& visitor)
{
    visitor.VisitClass(this);
    for (size_t i = 0; i < derived_.size(); ++i)   // a visitor may not add classes, but be safe
        derived_[i]->Visit(visitor);
}

// Copies the base's ancestor ids by value, so bases given to the base later do not reach this
// class. With A as id 1, a class B that adds A and then takes id 2 holds 1, 1, 2; the repeat does
// not change what IsKindOf answers.
void Class::AddBase(Class* base)
{
    ancestors_.push_back(base->id_);
    ancestors_.insert(ancestors_.end(), base->ancestors_.begin(), base->ancestors_.end());
    bases_.push_back(base);
    base->derived_.push_back(this);
    // Depth is one more than the deepest base: bases of depth 2 and 0 give 3 in either order.
    if (base->depth_ >= depth_)
        depth_ = base->depth_ + 1;
}

void Class::TakeId(const std::u16string& name)
{
    name_ = name;
    id_ = ClassRegistry::Instance().NextId();
    // A class counts as its own ancestor, so IsKindOf holds for its own id.
    ancestors_.push_back(id_);
}

void Class::Register(const std::u16string& name, Factory factory)
{
    // An id of -1 marks a class not yet registered. A second call is reported and keeps the first
    // name and id.
    if (id_ != -1) {
        ReflectionError(name + u":" + u" already registered");
        return;
    }
    TakeId(name);
    ClassRegistry::Instance().Enter(name, this, factory);
}

void Class::RegisterAbstract(const std::u16string& name)
{
    TakeId(name);
    ClassRegistry::Instance().Enter(name, this, nullptr);
}

bool Class::CheckRegistered() const
{
    if (id_ != -1)
        return true;
    ReflectionError(u"Register class first");
    return false;
}

bool Class::IsKindOf(ClassId id) const
{
    return std::find(ancestors_.rbegin(), ancestors_.rend(), id) != ancestors_.rend();
}

// The text feeds the checksum, so even a changed blank changes the result. A class B over A with
// one float named size gives "class B: public A", then "{", "  float size;" and "};" on lines of
// their own.
std::u16string Class::GetDeclaration() const
{
    std::u16string text = u"class " + name_;
    for (size_t i = 0; i < bases_.size(); ++i)
        text += (i == 0 ? u": " : u", ") + std::u16string(u"public ") + bases_[i]->GetName();
    text += u"\n{\n";
    for (int32_t i = 0, n = GetPropertyCount(); i < n; ++i) {
        const ClassProperty* p = GetProperty(i);
        text += u"  " + p->GetTypeName() + u" " + p->GetName() + u";\n";
    }
    if (GetChildPropertyCount() > 0) {
        text += u"\n";
        for (int32_t i = 0, n = GetChildPropertyCount(); i < n; ++i) {
            const ChildProperty* c = GetChildProperty(i);
            text += u"  " + c->GetChildTypeName() + u" " + c->GetName() + u";\n";
        }
    }
    if (GetMethodCount() > 0) {
        text += u"\n";
        for (int32_t i = 0, n = GetMethodCount(); i < n; ++i) {
            const ClassMethod* m = GetMethod(i);
            text += u"  ";
            // Only a known return type is followed by a blank; otherwise the line starts
            // "<undefined>Run(" for a method named Run.
            if (H<MethodArgument> r = m->GetReturnArgument())
                text += r->GetTypeName() + u" ";
            else
                text += u"<undefined>";
            text += m->GetName() + u"(";
            for (int32_t a = 0, count = m->GetArgumentCount(); a < count; ++a) {
                if (a > 0)
                    text += u", ";
                H<MethodArgument> arg = m->GetArgument(a);
                text += arg ? arg->GetTypeName() + u" " + arg->GetName() : std::u16string(u"<undefined>");
            }
            text += u");\n";
        }
    }
    text += u"};";
    return text;
}

// Takes a snapshot: members or bases added afterwards leave checksum_ as it is until the next
// call.
void Class::UpdateChecksum()
{
    const std::string narrow = ToNarrowAnsi(GetDeclaration());
    checksum_ = Crc32(0, narrow.data(), static_cast<int32_t>(narrow.size()));
}

// --- StdClass ------------------------------------------------------------------------

void StdClass::AddBase(Class* base)
{
    if (base == nullptr)
        return;
    Class::AddBase(base);
    // Inherited members pass through the same Add calls as the class's own, so one that is refused
    // is reported under this class's name and the loop goes on.
    for (int32_t i = 0, n = base->GetPropertyCount(); i < n; ++i)
        AddProperty(base->GetProperty(i));
    for (int32_t i = 0, n = base->GetChildPropertyCount(); i < n; ++i)
        AddChildProperty(base->GetChildProperty(i));
    for (int32_t i = 0, n = base->GetMethodCount(); i < n; ++i)
        AddMethod(base->GetMethod(i));
}

void StdClass::AddProperty(const H<ClassProperty>& property)
{
    if (!property)
        return;
    if (!properties_.Add(property))
        ReflectionError(GetName() + u":" + property->GetName() + u" property already defined");
}

void StdClass::AddChildProperty(const H<ChildProperty>& property)
{
    if (!property)
        return;
    if (!children_.Add(property))
        ReflectionError(GetName() + u":" + property->GetName() + u" child property already defined");
}

void StdClass::AddMethod(const H<ClassMethod>& method)
{
    if (!method)
        return;
    if (!methods_.Add(method))
        ReflectionError(GetName() + u":" + method->GetName() + u"() method already defined");
}

// --- ClassRegistry -------------------------------------------------------------------

ClassRegistry& ClassRegistry::Instance()
{
    // Created by the first Register, inside the build of the first class; released at
    // exit after every class holder but that first class's, which no class destructor
    // minds, since a description never looks itself up again.
    static ClassRegistry registry;
    return registry;
}

bool ClassRegistry::Enter(const std::u16string& name, Class* cls, Factory factory)
{
    // Both checks come before either insertion, so a refused class leaves the two maps unchanged.
    if (byName_.count(name)) {
        ReflectionError(u"Class " + name + u" already registered");
        return false;
    }
    // Abstract classes come with a null factory and stay out of byFactory_; otherwise the second
    // one would be refused as a duplicate type.
    if (factory) {
        auto it = byFactory_.find(factory);
        if (it != byFactory_.end()) {
            ReflectionError(u"Type " + name + u" already registered with name " + it->second->GetName());
            return false;
        }
    }
    byName_.emplace(name, Entry{cls, factory});
    if (factory)
        byFactory_.emplace(factory, cls);
    return true;
}

// Gives null both for an unknown name and for an abstract class.
ManipulatedObject* ClassRegistry::CreateObject(const std::u16string& name) const
{
    auto it = byName_.find(name);
    if (it == byName_.end() || it->second.factory == nullptr)
        return nullptr;
    return it->second.factory();
}

Class* ClassRegistry::FindClass(const std::u16string& name) const
{
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.cls;
}

Class* ClassRegistry::FindClassOfFactory(Factory factory) const
{
    auto it = byFactory_.find(factory);
    return it == byFactory_.end() ? nullptr : it->second;
}

void ClassRegistry::VisitAll(ClassVisitor& visitor) const
{
    for (const auto& entry : byName_)
        if (entry.second.cls->GetDepth() == 0)
            entry.second.cls->Visit(visitor);
}

// Gives one pointer per registered name, abstract classes included, without walking the tree.
std::vector<Class*> ClassRegistry::GetClasses() const
{
    std::vector<Class*> classes;
    classes.reserve(byName_.size());
    for (const auto& entry : byName_)
        classes.push_back(entry.second.cls);
    return classes;
}

} // namespace x
