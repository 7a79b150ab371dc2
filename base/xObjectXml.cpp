/*
 * Writes trees of reflected objects to XML tags and builds them back, keeping an object shared by
 * several parents as one. The mark in each object drives both directions: zero or below means at
 * rest, a positive value is its number in the running operation, and kOpenElementMark means its
 * element is still being written. Saving numbers the root and shared children as it meets them and
 * writes later meetings as __Reference tags; loading enters numbered objects in a ReferenceTable
 * and looks those tags up. LoadObject does this for a file and registers the new object first,
 * because its tree's resting mark carries the manager's index.
 */
#include "base/xObjectXml.h"

#include "base/xClassBuilder.h"
#include "base/xException.h"
#include "base/xPackFile.h"
#include "base/xFormat.h"
#include "base/xLogOutput.h"
#include "base/xObjectManager.h"
#include "base/xPath.h"
#include "base/xScopeExit.h"
#include "base/xStr.h"
#include "base/xml/xXmlDocument.h"

#include <algorithm>

namespace x {

namespace {

// On an object's element this is the object's own number; on a __Reference tag it is the number of
// the object meant.
const char16_t kRefId[] = u"__RefID";
const char16_t kReference[] = u"__Reference";

void Warn(const std::u16string& text) { LogOutput(u"^3" + text + u"\n"); }

// The objects of one save or load by number (number n at position n), and the mark
// that every object touched ends with. Finishing happens however the operation ends.
class ReferenceTable {
public:
    // Slot 0 stays null, so numbers start at 1 and cannot be confused with marks at rest, which
    // are 0 or below.
    explicit ReferenceTable(int32_t rest) : rest_(rest) { objects_.emplace_back(); }
    ~ReferenceTable()
    {
        for (const WH<ManipulatedObject>& object : objects_)
            if (object)
                object.Get()->SetRefMark(rest_);
    }
    ReferenceTable(const ReferenceTable&) = delete;
    ReferenceTable& operator=(const ReferenceTable&) = delete;

    int32_t Rest() const { return rest_; }

    // Numbers the object in document order: the next free number.
    int32_t Append(ManipulatedObject* object)
    {
        objects_.emplace_back(object);
        return static_cast<int32_t>(objects_.size() - 1);
    }

    ManipulatedObject* Find(int64_t number) const
    {
        if (number <= 0 || static_cast<uint64_t>(number) >= objects_.size())
            return nullptr;
        return objects_[static_cast<size_t>(number)].Get();
    }

    // Enters an object under the number it read. The number was checked against what
    // the file can hold, so the table never grows beyond the file's size.
    bool Enter(ManipulatedObject* object, int32_t number)
    {
        // Numbers arrive out of order, since children are entered before their parent: for root 1
        // with child 2, slot 2 comes first and the table grows from 1 to 3, then slot 1 is filled.
        // Doubling keeps a run of rising numbers from growing the table at each step. The number
        // must be above 0, which LoadInto checks.
        const size_t at = static_cast<size_t>(number);
        if (at >= objects_.size())
            objects_.resize(std::max(at + 1, objects_.size() * 2));
        if (objects_[at])
            return false;
        objects_[at] = object;
        return true;
    }

private:
    std::vector<WH<ManipulatedObject>> objects_;
    int32_t rest_;
};

// --- Saving ------------------------------------------------------------------------------

std::u16string Address(const void* p)
{
    return FormatString(u"@%08X", reinterpret_cast<uintptr_t>(p));
}

void WriteChildren(ManipulatedObject* parent, xml::Tag& element, ReferenceTable& table);

void WriteElement(ManipulatedObject* object, xml::Tag& element, bool numbered, ReferenceTable& table)
{
    Class* cls = object->GetClass();
    element.name = cls->GetName();
    for (int32_t i = 0, n = cls->GetPropertyCount(); i < n; ++i) {
        ClassProperty* property = cls->GetProperty(i);
        element.AddAttribute(property->GetName(), property->GetText(object));
    }
    // The number is taken from the mark, so it has to be written before kOpenElementMark covers
    // it.
    if (numbered)
        element.AddAttribute(kRefId, IntToStr(object->GetRefMark()));
    const int32_t mark = object->GetRefMark();
    // While its children are written the object counts as open, which lets WriteChildren spot a
    // path that leads back to it. The old mark returns afterwards, so elements written later can
    // refer to its number.
    object->SetRefMark(kOpenElementMark);
    WriteChildren(object, element, table);
    object->SetRefMark(mark);
}

// Adds one wrapper tag per child property, even when it has no children, and decides each child by
// its mark. Say two parents share a child: under the first it is at rest, gets the next number,
// perhaps 3, and is written in full; under the second its mark reads 3, and a __Reference with
// __RefID 3 stands for it.
void WriteChildren(ManipulatedObject* parent, xml::Tag& element, ReferenceTable& table)
{
    Class* cls = parent->GetClass();
    for (int32_t i = 0, n = cls->GetChildPropertyCount(); i < n; ++i) {
        ChildProperty* property = cls->GetChildProperty(i);
        H<xml::Tag> wrapper(new xml::Tag(property->GetName()));
        ChildPosition position;
        for (property->Begin(parent, position); !property->IsEnd(parent, position); property->Next(parent, position)) {
            ManipulatedObject* child = property->Get(parent, position);
            if (child == nullptr)
                continue;
            const int32_t mark = child->GetRefMark();
            if (mark <= 0) {
                const bool numbered = property->HoldsReferences();
                // A child of a property that holds no references gets the resting mark instead of
                // a number, so meeting it twice writes it twice. The mark must be set before
                // WriteElement, which reads it.
                child->SetRefMark(numbered ? table.Append(child) : table.Rest());
                H<xml::Tag> childElement(new xml::Tag);
                WriteElement(child, *childElement, numbered, table);
                wrapper->AddChild(childElement);
            } else if (mark == kOpenElementMark) {
                // The child is left out: LoadInto enters a number only at the end of its element,
                // so a reference from inside that element could not be resolved.
                LogOutput(u"^3cycle detected: child " + Address(parent) + u" contains reference to parent " +
                          Address(child) + u"\n");
            } else {
                H<xml::Tag> reference(new xml::Tag(kReference));
                reference->AddAttribute(kRefId, IntToStr(mark));
                wrapper->AddChild(reference);
            }
        }
        element.AddChild(wrapper);
    }
}

// Needs the objects of the tree to be at rest when it starts: a positive mark left over would be
// taken for a number and written as a reference. The root becomes number 1.
void SaveTree(ManipulatedObject* root, xml::Tag& element, int32_t rest)
{
    element.Clear();
    ReferenceTable table(rest);
    root->SetRefMark(table.Append(root));
    WriteElement(root, element, true, table);
}

// --- Loading -----------------------------------------------------------------------------

struct LoadContext {
    ReferenceTable& table;
    int64_t maxNumber;   // no file holds more numbered objects than elements
};

// Wrapper tags count too, so a root with one wrapper around two children gives 4: an upper bound
// for the numbers, not their exact count.
int64_t CountElements(const xml::Tag& element)
{
    int64_t count = 1;
    for (const H<xml::Tag>& child : element.children)
        if (child)
            count += CountElements(*child);
    return count;
}

// Decimal digits, or hexadecimal ones after "0x" or "0X"; reading stops at the first
// other unit, and at a value beyond the limit (answered as limit + 1).
int64_t ReadNumber(const std::u16string& text, int64_t limit)
{
    size_t i = 0;
    int base = 10;
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        i = 2;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        // The value is at most the limit before each step, so with a limit as small as an element
        // count the product stays in range. "0x1F" gives 1 * 16 + 15 = 31, "12a" stops at 12, "12"
        // under a limit of 10 gives 11, and text without a leading digit gives 0, which Find turns
        // down.
        value = value * base + digit;
        if (value > limit)
            return limit + 1;
    }
    return value;
}

void LoadInto(ManipulatedObject* object, const xml::Tag& element, bool numbering, LoadContext& load);

// Tries the element's name as a class name first; if that creates nothing, the element must be a
// __Reference, or it is skipped with a warning.
void LoadShared(ManipulatedObject* owner, ChildProperty* property, const xml::Tag& element, LoadContext& load)
{
    H<ManipulatedObject> child(ClassRegistry::Instance().CreateObject(element.name));
    if (child) {
        // A placeholder is not attached: it waits in the queue until ResolvePending puts its
        // target under the owner. Other objects are attached before their contents are read.
        if (DynamicCast<ManipulatedReference>(child))
            ReferenceManager::Instance().AddPending(child.GetPtr(), owner, property);
        else
            property->SetChild(owner, child.GetPtr(), false);
        LoadInto(child.GetPtr(), element, true, load);
        return;
    }
    if (element.name != kReference) {
        Warn(u"'" + element.name + u"' : unknown class name");
        return;
    }
    std::u16string value;
    if (!element.GetAttribute(kRefId, value)) {
        Warn(u"'" + std::u16string(kRefId) + u"' attribute expected, but not found in '" + kReference + u"' tag");
        return;
    }
    const int64_t number = ReadNumber(value, load.maxNumber);
    // Find knows an object only after its element has been read to the end, so a reference has to
    // follow its target in the document, and one to an enclosing element stays unresolved.
    if (ManipulatedObject* target = load.table.Find(number))
        property->SetChild(owner, target, false);
    else
        Warn(u"Unresolved reference (id = " + (number <= load.maxNumber ? IntToStr(static_cast<int32_t>(number)) : value) +
             u")");
}

// Reads into the object that the property itself supplies, so the element's name can only confirm
// the class, not choose it. On a mismatch the element's contents are skipped.
void LoadEmbedded(ManipulatedObject* owner, ChildProperty* property, const xml::Tag& element, LoadContext& load)
{
    ManipulatedObject* child = property->AddDefault(owner);
    if (child == nullptr)
        return;
    if (child->GetClass()->GetName() != element.name) {
        Warn(u"Invalid class name: '" + child->GetClass()->GetName() + u"' expected, but '" + element.name +
             u"' found");
        return;
    }
    LoadInto(child, element, false, load);
    property->SetChild(owner, child, false);
    // Replaces the resting mark that LoadInto set: from 0 the object manager gets no valid index
    // (~0 is -1).
    child->SetRefMark(0);
}

constexpr size_t kShownValueUnits = 64;

void LoadInto(ManipulatedObject* object, const xml::Tag& element, bool numbering, LoadContext& load)
{
    Class* cls = object->GetClass();
    // Cleared first, so that loading into an object that already has children replaces them
    // instead of adding to them.
    for (int32_t i = 0, n = cls->GetChildPropertyCount(); i < n; ++i)
        cls->GetChildProperty(i)->Clear(object);

    for (const xml::Attribute& attribute : element.attributes) {
        if (ClassProperty* property = cls->FindProperty(attribute.name)) {
            // The parser's place is inside the value: the attribute says which one it is,
            // its value cut to what a log line shows.
            try {
                property->SetText(object, attribute.value);
            } catch (const Exception& e) {
                // A value of 64 units is shown whole; one of 65 is cut to 64 and gets the dots.
                const bool cut = attribute.value.size() > kShownValueUnits;
                const std::u16string shown = attribute.value.substr(0, kShownValueUnits) + (cut ? u"..." : u"");
                throw LightException(cls->GetName() + u" " + attribute.name + u"=\"" + shown + u"\": " + e.GetText(),
                                     e.GetCode());
            }
        } else if (attribute.name == kRefId) {
            // Reached only when the class has no property of this name. A number beyond the limit
            // leaves the mark as it was.
            const int64_t number = ReadNumber(attribute.value, load.maxNumber);
            if (number > load.maxNumber)
                Warn(u"'" + attribute.value + u"' : invalid " + kRefId);
            else
                object->SetRefMark(static_cast<int32_t>(number));
        } else {
            Warn(u"'" + attribute.name + u"' : is not a member of '" + cls->GetName() + u"'");
        }
    }

    for (const H<xml::Tag>& wrapper : element.children) {
        if (!wrapper)
            continue;
        ChildProperty* property = cls->FindChildProperty(wrapper->name);
        if (property == nullptr) {
            Warn(u"'" + wrapper->name + u"' : is not a member of '" + cls->GetName() + u"'");
            continue;
        }
        for (const H<xml::Tag>& child : wrapper->children) {
            if (!child)
                continue;
            if (property->HoldsReferences())
                LoadShared(object, property, *child, load);
            else
                LoadEmbedded(object, property, *child, load);
        }
    }

    // Attributes and children are in place by now, but the targets of queued references are not,
    // and the mark may still hold the number just read.
    object->OnLoaded();

    // A number is usable only once the whole element is read.
    const int32_t mark = object->GetRefMark();
    if (numbering && mark > 0) {
        if (!load.table.Enter(object, mark)) {
            Warn(u"'" + IntToStr(mark) + u"' : duplicate " + kRefId);
            // The first holder keeps the number. This object has no slot in the table, whose
            // destructor therefore will not reset it, so it goes to rest here.
            object->SetRefMark(load.table.Rest());
        }
    } else {
        object->SetRefMark(load.table.Rest());
    }
}

void LoadTree(ManipulatedObject* root, const xml::Tag& element, int32_t rest)
{
    ReferenceTable table(rest);
    LoadContext load{table, CountElements(element)};
    LoadInto(root, element, true, load);
}

} // namespace

// --- ManipulatedObject -------------------------------------------------------------------

void ManipulatedObject::SaveToTag(xml::Tag& tag)
{
    // At rest with -1, an object points at the manager's entry 0, which names no file.
    SaveTree(this, tag, -1);
}

void ManipulatedObject::SaveXml(const std::u16string& fileName)
{
    LogOutput(u"\nSaving " + fileName);
    xml::Tag root;
    // The root's mark is read before SaveTree numbers it, so a tree from file 2 returns to -3 and
    // keeps its tie to that file.
    SaveTree(this, root, GetRefMark());
    root.Save(fileName);
}

void ManipulatedObject::LoadFromTag(const xml::Tag& tag)
{
    LoadTree(this, tag, -1);
}

// --- References ----------------------------------------------------------------------------

void ManipulatedReference::DescribeClass(StdClass& cls)
{
    cls.Register(u"ManipulatedReference", &NewObject<ManipulatedReference>);
}

ReferenceManager& ReferenceManager::Instance()
{
    static ReferenceManagerImpl manager;
    return manager;
}

void ReferenceManagerImpl::AddPending(ManipulatedObject* reference, ManipulatedObject* owner, ChildProperty* child)
{
    if (reference && owner && child)
        pending_.push_back(Pending{reference, owner, child});
}

void ReferenceManagerImpl::ResolvePending()
{
    std::vector<Pending> pending;
    // Emptied before the loop, so a reference queued while these are resolved waits for the next
    // call and cannot move the vector being walked.
    pending.swap(pending_);
    for (Pending& p : pending) {
        // The cast relies on AddPending being given ManipulatedReference objects, as LoadShared
        // checks. A reference that resolves to null sets no child and is not queued again.
        if (ManipulatedObject* target = static_cast<ManipulatedReference*>(p.reference.GetPtr())->Resolve())
            p.child->SetChild(p.owner.GetPtr(), target, false);
    }
}

// --- Files ---------------------------------------------------------------------------------

void ReadXmlFile(const std::u16string& fileName, xml::Document& document)
{
    document.Parse(file::ReadText(fileName, kMaxXmlFileBytes));   // through the pack manager
    // What was read stands, but a file cut short is not what its maker wrote.
    if (!document.GetUnclosed().empty())
        LogOutput(u"^1" + fileName + u": the file ends inside '" + document.GetUnclosed() + u"', its end tag missing\n");
}

namespace {

// The object files being read on this thread, outermost first. An object may name another
// file (a surface's particle effect its system): one that comes back to a file still being
// read, or a chain deeper than any data needs, would only end with the stack.
constexpr size_t kMaxNestedObjectFiles = 16;
thread_local std::vector<std::u16string> t_loadingFiles;

} // namespace

H<ManipulatedObject> LoadObject(const std::u16string& fileName)
{
    // Normalised and in lower case, so that two spellings of one path count as the same file.
    const std::u16string key = ToLower(file::NormalizePath(fileName.c_str()));
    if (std::find(t_loadingFiles.begin(), t_loadingFiles.end(), key) != t_loadingFiles.end()) {
        LogOutput(u"^1Refused " + fileName + u": the file is already being loaded (it loads itself)\n");
        return nullptr;
    }
    if (t_loadingFiles.size() >= kMaxNestedObjectFiles) {
        LogOutput(u"^1Refused " + fileName + u": more than 16 object files load one another\n");
        return nullptr;
    }
    t_loadingFiles.push_back(key);
    // Runs on every way out, exceptions included; otherwise a file that failed once would count as
    // still loading on this thread.
    ScopeExit done([] { t_loadingFiles.pop_back(); });
    LogOutput(u"\nLoading " + fileName);
    xml::Document document;
    ReadXmlFile(fileName, document);
    H<ManipulatedObject> object(ClassRegistry::Instance().CreateObject(document.root.name));
    if (!object)
        return nullptr;
    ObjectManager* manager = ObjectManager::Instance();   // gone only at exit
    // Registration comes before reading because the resting mark needs the index: 3 gives ~3 = -4,
    // and 0, used without a manager, gives -1. Listeners of Registered therefore see an object not
    // yet filled from the file.
    const int32_t index = manager ? manager->Register(object.GetPtr(), fileName) : 0;
    LoadTree(object.GetPtr(), document.root, ~index);
    return object;
}

} // namespace x
