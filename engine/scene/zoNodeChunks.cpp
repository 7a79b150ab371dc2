// The node's scene-file chunks, its props loading and its class description.
#include "engine/anim/zoAnimC.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceColliderChunk.h"
#include "engine/scene/collision/ceMesh.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoNodeControl.h"
#include "engine/scene/zoNodeEnumerators.h"
#include "engine/scene/zoNodeRange.h"
#include "engine/scene/zoPhysicsObjMatrixControl.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "base/xPackManager.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "base/xml/xXmlDocument.h"

#include <algorithm>
#include <map>

namespace zo {

namespace {

// Props scene files that include each other are refused past this depth.
constexpr size_t kMaxPropsDepth = 16;

void LogError(const std::u16string& text) { x::LogOutput(text); }

// Inside the data roots, and no ".." at all: a props text comes from a data file.
bool CheckPropsName(const std::u16string& name)
{
    if (!x::file::CheckDataName(name))
        return false;
    // Only a whole path part of two dots is refused: in "x/../y" the match has a slash on both
    // sides, while "a..b" passes. The search moves on by one character, so overlapping dots are
    // tested too.
    for (size_t at = name.find(u".."); at != std::u16string::npos; at = name.find(u"..", at + 1)) {
        const bool starts = at == 0 || name[at - 1] == u'\\' || name[at - 1] == u'/';
        const bool ends = at + 2 == name.size() || name[at + 2] == u'\\' || name[at + 2] == u'/';
        if (starts && ends) {
            LogError(u"^1Refused file name outside the data folders: '" + name + u"'\n");
            return false;
        }
    }
    return true;
}

std::map<uint16_t, Node::ChunkReader>& ChunkReaders();

// Runs after the chunk's id was read and has to consume the chunk through its close id. LoadChunks
// would take a leftover CloseID for the end of the node itself and stop early.
void ReadName(Node& node, SffReader& reader)
{
    reader.ReadFields([&] { reader.GetStream() >> node.name; });
    reader.ReadCloseId();
}

// Stores the text without loading what it names. The "props" attribute is what runs LoadProps, so
// a saved node that carries both chunks loads its props once.
void ReadProps(Node& node, SffReader& reader)
{
    reader.ReadFields([&] { reader.GetStream() >> node.props; });
    reader.ReadCloseId();
}

void ReadRange(Node& node, SffReader& reader)
{
    // Two floats of four bytes. The file holds distances and NodeRange holds their squares, so 10
    // and 20 become 100 and 400; NodeRange::Save takes the roots again.
    reader.ExpectBytes(8);
    float nearest = 0, farthest = 0;
    reader.GetStream() >> nearest >> farthest;
    x::H<NodeRange> range(new NodeRange);
    range->min = nearest * nearest;
    range->max = farthest * farthest;
    node.SetVisibleRange(range.GetPtr());
    reader.ReadCloseId();
}

void ReadAttributes(Node& node, SffReader& reader)
{
    // Two strings of at least one byte each a pair.
    const uint32_t count = reader.ReadCount(2);
    // Pairs are applied in file order, and the order counts: props loads at once, and
    // LoadSceneProps uses the maxName the node has by then.
    for (uint32_t i = 0; i < count; ++i) {
        std::u16string key, value;
        reader.ReadFields([&] { reader.GetStream() >> key >> value; });
        node.SetAttribute(reader, key, value);
    }
    reader.ReadCloseId();
}

// Recurses through LoadChunks, which also consumes the child's close id, so none is read here. The
// child joins its parent only after its whole subtree has loaded.
void ReadChildNode(Node& node, SffReader& reader)
{
    x::H<Node> child(new Node);
    child->LoadChunks(reader);
    node.AddChild(child.GetPtr());
}

template <class C>
void ReadControl(Node& node, SffReader& reader)
{
    x::H<C> control(new C);
    control->Load(reader);
    node.SetControl(control.GetPtr());
}

// A chunk that refers to an earlier collider gives the node a clone, so the two nodes don't hold
// the same object. Otherwise a four-byte kind picks the class and the new object loads the rest.
void ReadCollider(Node& node, SffReader& reader)
{
    if (ce::Object* shared = reader.Referenced<ce::Object>(u"Invalid collider reference")) {
        node.SetCollider(static_cast<ce::Object*>(shared->Clone()));
        return;
    }
    x::H<ce::Object> collider;
    reader.ExpectBytes(4);
    int32_t type = -1;
    reader.GetStream() >> type;
    if (type == ce::Object::BoxKind)
        collider = new ce::Box;
    else if (type == ce::Object::MeshKind)
        collider = new ce::Mesh;
    else
        reader.ThrowError(u"unknown collision type");
    // Registered under the chunk's own start, before its payload is read.
    reader.RegisterObject(collider.GetPtr());
    collider->Load(reader);
    reader.ReadCloseId();
    node.SetCollider(collider.GetPtr());
}

void ReadStaticCollider(Node& node, SffReader& reader) { node.SetCollider(ce::LoadCollider(reader).GetPtr()); }

std::map<uint16_t, Node::ChunkReader>& ChunkReaders()
{
    // Built on the first call, so a SetChunkReader call made during static initialisation
    // elsewhere still finds the built-in entries, which it can then replace.
    static std::map<uint16_t, Node::ChunkReader> readers{
        {NameID, &ReadName},
        {PropertiesID, &ReadProps},
        {VisibleRangeID, &ReadRange},
        {AttributesID, &ReadAttributes},
        {NodeID, &ReadChildNode},
        {MatrixControlID, &ReadControl<MatrixC>},
        {AnimControlID, &ReadControl<AnimC>},
        {PhysicsControlID, &ReadControl<PhysicsObjMatrixControl>},
        {CollisionID, &ReadCollider},
        {StaticMeshCollisionID, &ReadStaticCollider},
    };
    return readers;
}

// The props texts of scene files being loaded now, outermost first.
std::vector<std::u16string>& PropsFilesLoading()
{
    static std::vector<std::u16string> loading;
    return loading;
}

// Sets Node::loadingNode for one LoadProps call and puts the previous node back, also on an
// exception. Loads nest, because a props scene file can contain nodes with props of their own.
class LoadingNodeScope {
public:
    explicit LoadingNodeScope(Node* node) : previous_(Node::loadingNode) { Node::loadingNode = node; }
    ~LoadingNodeScope() { Node::loadingNode = previous_; }
    LoadingNodeScope(const LoadingNodeScope&) = delete;
    LoadingNodeScope& operator=(const LoadingNodeScope&) = delete;

private:
    Node* previous_;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The name before the first occurrence of the extension when only blanks follow it.
bool FileWithExtension(const std::u16string& lower, const std::u16string& extension, std::u16string& name)
{
    // The extension stays in the name, so "tree.sff" with a line end behind it gives "tree.sff".
    // Other text after the first occurrence, as in "a.xml.bak", fails the test.
    const size_t at = lower.find(extension);
    if (at == std::u16string::npos)
        return false;
    if (!std::all_of(lower.begin() + std::ptrdiff_t(at + extension.size()), lower.end(), IsBlank))
        return false;
    name = lower.substr(0, at + extension.size());
    return true;
}

// Returns null for text without a root tag and for a class that is unknown or of neither kind. The
// kind is checked before an object is made.
x::H<x::ManipulatedObject> InlineObject(const std::u16string& text)
{
    x::xml::Document document;
    document.Parse(text);
    const x::xml::Tag& tag = document.root;
    if (tag.name.empty())
        return {};
    x::Class* cls = x::ClassRegistry::Instance().FindClass(tag.name);
    // Only what a node can hold is made from text in a data file.
    if (!cls || !(cls->IsKindOf(Node::GetStaticClass()) || cls->IsKindOf(NodeControl::GetStaticClass()))) {
        LogError(u"^1Props: '" + tag.name + u"' is neither a node nor a node control\n");
        return {};
    }
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(tag.name));
    if (object)
        object->LoadFromTag(tag);
    return object;
}

// The default reader of a props scene file: one node tree (chunk 200) or the scene chunk
// read as a node; the scene loader replaces it.
x::H<Node> ReadSceneFile(const std::u16string& fileName)
{
    x::H<x::fStream> stream = x::g_PackManager ? x::g_PackManager->OpenFile(fileName) : x::H<x::fStream>();
    if (!stream)
        throw x::Exception(u"Cannot open scene file " + fileName);
    SffReader reader(stream.GetPtr(), fileName);
    // The opening id is consumed here, since LoadChunks starts inside the chunk and reads up to
    // its close.
    reader.ReadChunkId();
    if (reader.GetChunkId() != NodeID && reader.GetChunkId() != SceneID)
        reader.ThrowChunkError(u"Invalid scene file");
    x::H<Node> root(new Node);
    root->LoadChunks(reader);
    return root;
}

Node::SceneFileLoader gSceneFileLoader = &ReadSceneFile;

} // namespace

void Node::SetChunkReader(uint16_t id, ChunkReader reader) { ChunkReaders()[id] = reader; }

// Null brings the default back, so LoadSceneProps can call the loader without testing it.
void Node::SetSceneFileLoader(SceneFileLoader loader) { gSceneFileLoader = loader ? loader : &ReadSceneFile; }

void Node::LoadChunks(SffReader& reader)
{
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() == CloseID)
            return;
        // The qualified call stays with Node's own table lookup, whatever a derived class
        // declares. An id without a reader is an error and is not skipped.
        if (!Node::ReadChunk(reader))
            reader.ThrowChunkError(u"Invalid child of Node");
    }
}

bool Node::ReadChunk(SffReader& reader)
{
    const auto& readers = ChunkReaders();
    const auto found = readers.find(reader.GetChunkId());
    if (found == readers.end())
        return false;
    found->second(*this, reader);
    return true;
}

void Node::SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value)
{
    (void)reader;
    if (key == u"name") {
        name = value;
    } else if (key == u"type") {
        type = value;
    } else if (key == u"props") {
        props = value;
        LoadProps();
    } else if (key == u"maxName") {
        maxName = value;
    } else if (key == u"lookAtCamera") {
        lookAtCamera = x::ToBool(value.c_str());
    } else if (key == u"LightFilter") {
        SetLightFilter(value);
    }
}

// Decides by the text's ending: a .xml name is loaded as an object, a .sff name as a scene file,
// and the rest is parsed as inline tags. File names come from the lower-case copy, while inline
// text keeps its case. A refused name leaves props as it was.
void Node::LoadProps()
{
    LoadingNodeScope scope(this);
    const std::u16string lower = x::ToLower(props);
    std::u16string fileName;
    x::H<x::ManipulatedObject> object;
    if (FileWithExtension(lower, u".xml", fileName)) {
        if (!CheckPropsName(fileName))
            return;
        // The scene's reader names the scene: the props file that failed is named here.
        try {
            object = x::LoadObject(fileName);
        } catch (const x::Exception& e) {
            throw x::LightException(fileName + u": " + e.GetText(), e.GetCode());
        }
    } else if (FileWithExtension(lower, u".sff", fileName)) {
        if (!CheckPropsName(fileName))
            return;
        LoadSceneProps(x::file::NormalizePath(fileName.c_str()));
        return;
    } else {
        object = InlineObject(props);
    }
    AddObject(object.GetPtr());
}

// Loads the scene file and moves its children under this node; the loaded root is then dropped.
// The caller has to normalise the name, because the self-inclusion test compares text.
void Node::LoadSceneProps(const std::u16string& fileName)
{
    std::vector<std::u16string>& loading = PropsFilesLoading();
    if (std::find(loading.begin(), loading.end(), fileName) != loading.end()) {
        LogError(u"^1Props: " + fileName + u" includes itself\n");
        return;
    }
    // With 16 files already in the chain, a 17th is refused.
    if (loading.size() >= kMaxPropsDepth) {
        LogError(u"^1Props: " + fileName + u" nested too deeply\n");
        return;
    }
    loading.push_back(fileName);
    x::H<Node> root;
    try {
        root = gSceneFileLoader(fileName);
    } catch (...) {
        // The name must leave the list on failure too, or a later load of the same file would be
        // taken for self-inclusion.
        loading.pop_back();
        throw;
    }
    loading.pop_back();
    if (!root)
        return;
    MaxNameAppendEnumerator prefix(maxName);
    // RemoveChild shrinks the list, so the front is taken until none is left. The handle keeps the
    // child alive between the two parents. With maxName "a." here, a child's "b" becomes "a.b".
    while (!root->GetChildren().empty()) {
        x::H<Node> child = root->GetChildren().front();
        root->RemoveChild(child.GetPtr());
        child->Enumerate(&prefix);
        AddChild(child.GetPtr());
    }
    // The children now belong to this node and Save writes them; keeping the text would load the
    // file again beside them.
    props.clear();
}

// A node that isn't saveable keeps its whole subtree out of the file.
void Node::Save(SffWriter& writer)
{
    if (!saveable)
        return;
    writer.OpenChunk(NodeID);
    SaveProperties(writer);
    SaveChildren(writer);
    writer.CloseChunk();
}

void Node::SaveProperties(SffWriter& writer)
{
    if (control_)
        control_->Save(writer);
    x::Stream& out = writer.GetStream();
    if (!name.empty()) {
        writer.OpenChunk(NameID);
        out << name;
        writer.CloseChunk();
    }
    if (!props.empty()) {
        writer.OpenChunk(PropertiesID);
        out << props;
        writer.CloseChunk();
    }
    writer.OpenChunk(AttributesID);
    // The number of pairs that follow. ReadAttributes loops by it, so it has to change with them.
    // maxName goes before props because loading props may already use it as a prefix.
    out << int32_t(6);
    out << std::u16string(u"maxName") << maxName << std::u16string(u"name") << name << std::u16string(u"type") << type;
    out << std::u16string(u"props") << props << std::u16string(u"lookAtCamera")
        << std::u16string(lookAtCamera ? u"1" : u"0") << std::u16string(u"LightFilter") << lightFilterName_;
    writer.CloseChunk();
    if (collider_)
        collider_->Save(writer);
    if (visibleRange_)
        visibleRange_->Save(writer);
}

void Node::SaveChildren(SffWriter& writer)
{
    for (const x::H<Node>& child : childs_)
        child->Save(writer);
}

// The registered class name is what InlineObject looks up by tag. Property names are independent
// of the members behind them, as "properties" for props shows.
void Node::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Node", &x::NewObject<Node>);
    cls.AddPublicProperty(u"name", &Node::name);
    cls.AddPublicProperty(u"type", &Node::type);
    cls.AddPublicProperty(u"properties", &Node::props);
    cls.AddPublicProperty(u"maxName", &Node::maxName);
    cls.AddPublicProperty(u"visible", &Node::visible);
    cls.AddChildHandle(u"visibleRange", &Node::visibleRange_);
    cls.AddChildHandleList(u"childs", &Node::childs_);
    cls.AddChildHandle(u"nodeControl", &Node::nodeControl_);
    cls.AddChildHandle(u"collider", &Node::collider_);
    cls.AddChildHandle(u"control", &Node::control_);
}

} // namespace zo
