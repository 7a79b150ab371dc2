/*
 * Loads and saves scene and node files, and keeps the table of node kinds that loading builds
 * from. Registering a kind also teaches Node to read it as a child, so one registration covers
 * scene level and nested nodes. Both file forms open with the scene id; a scene is then read up to
 * its close id, a node file for a single node. Saving by name goes through memory and a temporary
 * file.
 */
#include "engine/scene/zoSceneFile.h"

#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xMemoryStream.h"
#include "base/xPackFile.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoScene.h"
#include "platform/os/pfFiles.h"

#include <map>

namespace zo {

namespace {

// The nodeFile flag marks kinds that may be the top node of a node file.
struct NodeKind {
    NodeFactory factory = nullptr;
    bool nodeFile = false;
};

// A static inside the function is built on first use, so registrations run by static initialisers,
// such as kPlainNode, work in whatever order the source files are initialised.
std::map<uint16_t, NodeKind>& NodeKinds()
{
    static std::map<uint16_t, NodeKind> kinds;
    return kinds;
}

// A child chunk of a registered kind inside any node.
void ReadKindChild(Node& parent, SffReader& reader)
{
    NodeFactory factory = FindNodeKind(reader.GetChunkId());
    if (!factory || reader.GetReferencedObject())
        reader.ThrowChunkError(u"Invalid child of Node");
    x::H<Node> child(factory());
    child->LoadChunks(reader);
    parent.AddChild(child.GetPtr());
}

const bool kPlainNode = RegisterNodeKind(NodeID, [] { return new Node; }, true);

uint16_t ReadRawId(x::Stream& stream)
{
    if (stream.Remaining() < 2)
        throw x::fStreamException(x::fStreamException::endOfFile);
    uint16_t id = 0;
    stream >> id;
    return id;
}

void ExpectSceneId(SffReader& reader)
{
    if (ReadRawId(reader.GetStream()) != SceneID)
        reader.ThrowChunkError(u"SceneID expected");
}

std::u16string LevelDir(const std::u16string& path)
{
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

bool StartsWithFolder(const std::u16string& name, std::u16string folder)
{
    if (folder.empty())
        return false;
    for (char16_t& c : folder)
        if (c == u'/')
            c = u'\\';
    // With the closing backslash, the folder c:\save does not match c:\saves\a.
    if (folder.back() != u'\\')
        folder += u'\\';
    std::u16string normal = name;
    for (char16_t& c : normal)
        if (c == u'/')
            c = u'\\';
    normal = x::file::NormalizePath(normal.c_str());
    // The name must go beyond the folder itself; case is ignored, and a step up still present
    // after NormalizePath refuses it.
    return normal.size() > folder.size() && x::ToLower(normal.substr(0, folder.size())) == x::ToLower(folder) &&
           normal.find(u"..\\") == std::u16string::npos;
}

// Object XML can set a scene's fileName: only the data folders and the program's own
// per-user folders are written.
bool MayWrite(const std::u16string& name)
{
    if (Program* program = GetProgram())
        if (StartsWithFolder(name, program->GetAppDataFolder()) || StartsWithFolder(name, program->GetDocumentsFolder()))
            return true;
    return x::file::CheckDataName(name);
}

} // namespace

// A second registration of an id replaces the first. A null factory registers nothing and gives
// false.
bool RegisterNodeKind(uint16_t id, NodeFactory factory, bool nodeFile)
{
    if (!factory)
        return false;
    NodeKinds()[id] = {factory, nodeFile};
    Node::SetChunkReader(id, &ReadKindChild);
    return true;
}

// Null for an unknown id, which lets Scene::LoadChunks go on to try camera, cell and portal.
NodeFactory FindNodeKind(uint16_t id)
{
    const auto& kinds = NodeKinds();
    const auto found = kinds.find(id);
    return found == kinds.end() ? nullptr : found->second.factory;
}

bool IsNodeFileKind(uint16_t id)
{
    const auto& kinds = NodeKinds();
    const auto found = kinds.find(id);
    return found != kinds.end() && found->second.nodeFile;
}

x::H<Scene> LoadSceneFile(x::Stream* stream, const std::u16string& name)
{
    if (!stream)
        throw x::Exception(u"Failed to open file " + name);
    SffReader reader(stream, name);
    ExpectSceneId(reader);
    x::H<Scene> scene(new Scene);
    // Set before the chunks are read, so it is there during loading; fileName follows only when
    // loading succeeds.
    scene->levelDir = LevelDir(name);
    scene->LoadChunks(reader);
    scene->fileName = name;
    return scene;
}

x::H<Scene> LoadSceneFile(const char16_t* path)
{
    const std::u16string name = path ? path : u"";
    x::H<x::fStream> stream = x::file::OpenRead(name);
    return LoadSceneFile(stream.GetPtr(), name);
}

x::H<Node> LoadNodeFile(x::Stream* stream, const std::u16string& name)
{
    if (!stream)
        throw x::Exception(u"Failed to open file " + name);
    SffReader reader(stream, name);
    ExpectSceneId(reader);
    const uint16_t id = ReadRawId(reader.GetStream());
    // A kind registered without the file flag is refused like an unknown id.
    NodeFactory factory = IsNodeFileKind(id) ? FindNodeKind(id) : nullptr;
    if (!factory)
        reader.ThrowChunkError(u"MeshNodeID, NodeID, BoneNode or SplineNode expected");
    x::H<Node> node(factory());
    // Only this node is read; what follows it in the stream is left alone.
    node->LoadChunks(reader);
    return node;
}

x::H<Node> LoadNodeFile(const char16_t* path)
{
    const std::u16string name = path ? path : u"";
    x::H<x::fStream> stream = x::file::OpenRead(name);
    return LoadNodeFile(stream.GetPtr(), name);
}

void SaveSceneFile(Scene* scene, x::Stream* stream, const std::u16string& name)
{
    if (!scene || !stream)
        return;
    SffWriter writer(stream, name);
    writer.OpenChunk(SceneID);
    scene->Save(writer);
    writer.CloseChunk();
}

void SaveSceneFile(Scene* scene)
{
    if (!scene)
        return;
    const std::u16string name = scene->fileName;
    if (name.empty() || !MayWrite(name))
        throw x::Exception(u"Failed to open file " + name);
    // Saved to memory first: an exception from Scene::Save, such as a portal's unwritten cell,
    // then leaves the disk untouched.
    x::H<x::mStream> bytes(new x::mStream);
    SaveSceneFile(scene, bytes.GetPtr(), name);
    const std::u16string temporary = name + u".tmp";
    {
        x::H<x::fStream> file(new x::fStream);
        if (!file->TryOpen(temporary, "wb"))
            throw x::Exception(u"Failed to open file " + name);
        try {
            // A short write counts as a failure: the temporary is deleted and the old file stays
            // as it was.
            if (file->Write(bytes->buffer, bytes->size) != static_cast<int32_t>(bytes->size))
                throw x::fStreamException(x::fStreamException::writeError);
            file->Close();
        } catch (...) {
            pf::DeleteFile(x::file::NativePath(temporary));
            throw;
        }
    }
    // The target name is touched only here, once the new file is complete; if the rename fails,
    // the temporary is removed and the caller gets an exception.
    if (pf::RenameFile(x::file::NativePath(temporary), x::file::NativePath(name)) != 0) {
        pf::DeleteFile(x::file::NativePath(temporary));
        throw x::fStreamException(x::fStreamException::writeError);
    }
}

} // namespace zo
