/*
 * Keeps the settings of reflected services between runs. Load reads the file into a store of
 * elements by class name; a context pointer takes its element out through RestoreContext when it
 * creates the service, and puts a new one in through StoreContext when it releases it. Save writes
 * the stored elements only, so live services have to be released first for their current state to
 * reach the file. Two marks, for a file that did not parse and one that could not be opened,
 * decide whether Save makes a backup or does not write.
 */
#include "base/xContext.h"

#include "base/xClassBuilder.h"
#include "base/xException.h"
#include "base/xFile.h"
#include "base/xLogOutput.h"
#include "base/xObjectManager.h"
#include "base/xObjectXml.h"
#include "base/xml/xXmlDocument.h"

#include <algorithm>
#include <exception>

namespace x {

namespace {

const char16_t kSettingsFile[] = u"engine\\settings.xml";
const char16_t kStorageTag[] = u"ContextSettingsStorage";

// Stored elements outlive the document they were read from.
void Detach(xml::Tag& tag)
{
    tag.document = nullptr;
    for (const H<xml::Tag>& child : tag.children)
        if (child)
            Detach(*child);
}

} // namespace

void ManipulatedContext::DescribeClass(StdClass& cls)
{
    cls.Register(u"ManipulatedContext", &NewObject<ManipulatedContext>);
}

// --- ContextSettingsStorage --------------------------------------------------------------

bool ContextSettingsStorage::ContextLess::operator()(const H<ManipulatedContext>& a,
                                                     const H<ManipulatedContext>& b) const
{
    static const std::u16string kNone;
    const std::u16string& left = a ? a->GetClass()->GetName() : kNone;
    const std::u16string& right = b ? b->GetClass()->GetName() : kNone;
    // Two services of the same class compare as equal, so the set holds at most one per class.
    return left < right;
}

void ContextSettingsStorage::DescribeClass(StdClass& cls)
{
    cls.Register(u"ContextSettingsStorage", &NewObject<ContextSettingsStorage>);
    // Shows the live services to reflection; the file form below is built from the stored elements
    // instead.
    cls.AddChildHandleList(u"Contexts", &ContextSettingsStorage::contexts);
}

void ContextSettingsStorage::SaveToTag(xml::Tag& tag)
{
    tag.Clear();
    tag.name = kStorageTag;
    H<xml::Tag> list(new xml::Tag(u"Contexts"));
    for (const auto& [name, element] : stored)
        list->AddChild(element);
    tag.AddChild(list);
}

void ContextSettingsStorage::LoadFromTag(const xml::Tag& tag)
{
    for (const H<xml::Tag>& child : tag.children) {
        if (!child)
            continue;
        if (child->name != u"Contexts") {
            xml::ErrorUnknownTag(*child);
            continue;
        }
        for (const H<xml::Tag>& element : child->children) {
            if (!element)
                continue;
            Detach(*element);
            // The key is the name of the outer element, which is the name that RestoreContext
            // looks up.
            stored[element->name] = element;   // a later one of the same name wins
        }
    }
}

// --- ContextManager ----------------------------------------------------------------------

ContextManager& ContextManager::Instance()
{
    static ContextManager manager;
    return manager;
}

ContextManager::ContextManager()
    : storage_(new ContextSettingsStorage), fileName_(kSettingsFile), defaultFileName_(kSettingsFile)
{
}

ContextManager::~ContextManager()
{
    // The order matters: releasing the services stores their state, and only then can Save write
    // it. Once the store is gone, StoreContext returns at once, so the last round releases
    // services without keeping their settings.
    ReleaseAll();
    Save();
    SetStorage(nullptr);
    ReleaseAll();   // services created meanwhile
}

void ContextManager::AddContextPtr(BaseContextPtr* pointer)
{
    if (pointer)
        pointers_.push_back(pointer);
}

void ContextManager::RemoveContextPtr(BaseContextPtr* pointer)
{
    pointers_.erase(std::remove(pointers_.begin(), pointers_.end(), pointer), pointers_.end());
}

void ContextManager::AddContext(ManipulatedContext* service)
{
    // The temporary handle takes and drops a reference, so the caller must already hold one;
    // ContextPtr adds its own before it calls this.
    if (service && storage_)
        storage_->contexts.insert(H<ManipulatedContext>(service));
}

void ContextManager::StoreContext(const std::u16string& name, ManipulatedContext* service)
{
    if (service == nullptr || !storage_)
        return;
    // The outer element carries the lookup name, the inner one what the service wrote about
    // itself. RestoreContext reads children[0] and creates the object by the inner name.
    H<xml::Tag> holder(new xml::Tag(name));
    H<xml::Tag> element(new xml::Tag);
    service->SaveToTag(*element);
    holder->AddChild(element);
    storage_->stored[name] = holder;
    auto it = storage_->contexts.find(H<ManipulatedContext>(service));
    // The search goes by class name, so the pointer is compared too; otherwise another service of
    // the same class could be removed.
    if (it != storage_->contexts.end() && it->GetPtr() == service)
        storage_->contexts.erase(it);
}

ManipulatedContext* ContextManager::RestoreContext(const std::u16string& name)
{
    if (!storage_)
        return nullptr;
    auto it = storage_->stored.find(name);
    if (it == storage_->stored.end() || !it->second || it->second->children.empty() || !it->second->children[0])
        return nullptr;
    const H<xml::Tag> element = it->second->children[0];
    H<ManipulatedObject> made(ClassRegistry::Instance().CreateObject(element->name));
    // An object of some other class gives null here, and the handle in made then lets it go.
    H<ManipulatedContext> service(DynamicCast<ManipulatedContext>(made));
    if (!service)
        return nullptr;   // the service starts from its constructor; its release replaces the entry
    storage_->contexts.insert(service);
    try {
        service->LoadFromTag(*element);
    } catch (const Exception& e) {
        // A stored value that no longer reads must not keep the service from starting.
        LogOutput(u"^3" + name + u": " + e.GetText() + u"\n");
        // Takes the partly loaded service out again. Its stored element is not erased on this
        // path, so it remains in the store and is still saved.
        storage_->contexts.erase(service);
        return nullptr;
    }
    storage_->stored.erase(it);
    return service.GetPtr();   // the "Contexts" set keeps it alive
}

bool ContextManager::Load(const std::u16string& fileName)
{
    // The name stays even when the default file is the one that loads, so Save later writes to the
    // requested file and not to the default one.
    if (!fileName.empty())
        fileName_ = fileName;
    unreadFile_.clear();
    if (TryLoad(fileName_))
        return true;
    return TryLoad(defaultFileName_);
}

bool ContextManager::TryLoad(const std::u16string& fileName)
{
    LogOutput(u"\nLoading " + fileName);
    // Both marks belong to fileName_ alone; trying a default file of another name leaves them as
    // they were.
    if (fileName == fileName_) {
        // Something there that does not open (a folder, a loop of links) cannot be kept
        // as ".bak" either: it stays as it is, and the settings are not saved over it.
        const std::u16string unreadable = file::WhyUnreadable(fileName);
        keptFile_ = unreadable.empty() ? std::u16string() : fileName;
        if (!unreadable.empty()) {
            SetStorage(new ContextSettingsStorage);
            LogOutput(u"^1Failed To Load " + fileName + u": " + unreadable + u", it is kept and not written");
            return false;
        }
    }
    try {
        xml::Document document;
        ReadXmlFile(fileName, document);
        // Text that is no XML at all reads as an empty document: neither it nor a document
        // of another root is the settings, and the file is kept as for any failed load.
        if (document.root.name != kStorageTag)
            throw Exception(fileName + u" does not hold the settings", 0, false);
        // Loading goes into a new store that replaces the current one only when complete, so an
        // error halfway leaves no mixture of old and new elements.
        H<ContextSettingsStorage> storage(new ContextSettingsStorage);
        storage->LoadFromTag(document.root);
        SetStorage(storage.GetPtr());
        if (fileName == fileName_)
            unreadFile_.clear();
        return true;
    } catch (const std::exception& e) {
        SetStorage(new ContextSettingsStorage);
        if (const auto* error = dynamic_cast<const Exception*>(&e)) {
            const std::u16string text = error->GetText();
            // The file name is put in front only when the error text does not contain it already.
            LogOutput(u"^1" + (text.find(fileName) != std::u16string::npos ? text : fileName + u": " + text));
        }
        LogOutput(u"^1Failed To Load " + fileName);
        // A file that is simply missing, as on a first run, sets no mark and needs no backup.
        if (fileName == fileName_ && file::ExistsOnDisk(fileName))
            unreadFile_ = fileName;
        return false;
    }
}

void ContextManager::Save()
{
    if (!storage_)
        return;
    LogOutput(u"\nSaving " + fileName_);
    if (!keptFile_.empty() && keptFile_ == fileName_) {
        LogOutput(u"^1Failed To Save " + fileName_ + u": it could not be read");
        return;
    }
    try {
        // The copy comes before the write inside the same try block: if it throws, the file is not
        // overwritten and the mark stays for the next Save.
        if (!unreadFile_.empty() && unreadFile_ == fileName_ && file::ExistsOnDisk(fileName_))
            file::Copy(fileName_, fileName_ + u".bak", true);
        unreadFile_.clear();
        xml::Tag element;
        storage_->SaveToTag(element);
        element.Save(fileName_);
    } catch (const std::exception&) {
        LogOutput(u"^1Failed To Save " + fileName_);
    }
}

void ContextManager::SetStorage(ContextSettingsStorage* storage)
{
    if (storage == storage_.GetPtr())
        return;
    ObjectManager* objects = ObjectManager::Instance();
    // Holds the previous store until the end of the function, so it is still alive while it is
    // unregistered and replaced.
    H<ContextSettingsStorage> old = storage_;
    if (objects && old)
        objects->Unregister(old.GetPtr());
    storage_ = storage;
    if (objects && storage)
        objects->Register(storage, fileName_);
}

void ContextManager::ReleaseAll()
{
    std::vector<BaseContextPtr*> pointers;
    // Release calls RemoveContextPtr, which changes pointers_, so the loop runs over a list of its
    // own. Pointers that create a service during the loop land in the emptied pointers_ and wait
    // for the next call.
    pointers.swap(pointers_);
    for (BaseContextPtr* pointer : pointers)
        pointer->Release();
}

} // namespace x
