/*
 * Builds an archive image: magic, one version byte, a recursive entry table, optional filler, then
 * the file contents. File and RawFile hang nodes on a tree through Place, and Build reads that
 * tree without changing it, so it can be called again after more entries are added. Offsets are
 * handed out while the table is written and the contents are appended by a second walk. Both must
 * visit the nodes in the same order and pass over the same ones, or offsets point at the wrong
 * bytes.
 */
#include "tests/support/DffBuilder.h"

#include "base/xMemoryStream.h"

#include <functional>
#include <memory>

namespace test {

struct DffBuilder::Node {
    std::u16string name;
    std::u16string path;
    std::vector<std::unique_ptr<Node>> children;
    std::string contents;
    bool raw = false;
    uint32_t size = 0;
    uint32_t offset = 0;
};

DffBuilder::DffBuilder() : root_(new Node) {}

DffBuilder::~DffBuilder()
{
    delete root_;
}

// Adds a fresh node for the last part of the path, reusing or making the folders before it. For
// data\a.txt the first round takes "data" and sets start to 5, the second takes "a.txt" and
// returns. The last part is not looked up, so adding a path twice gives two entries.
DffBuilder::Node& DffBuilder::Place(const std::u16string& path)
{
    Node* folder = root_;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find(u'\\', start);
        const std::u16string name = path.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
        Node* found = nullptr;
        if (slash != std::u16string::npos)
            for (auto& child : folder->children)
                if (child->name == name)
                    found = child.get();
        if (!found) {
            folder->children.push_back(std::make_unique<Node>());
            found = folder->children.back().get();
            found->name = name;
            found->path = path.substr(0, slash);
        }
        if (slash == std::u16string::npos)
            return *found;
        folder = found;
        start = slash + 1;
    }
}

DffBuilder& DffBuilder::File(const std::u16string& path, const std::string& contents)
{
    Place(path).contents = contents;
    return *this;
}

DffBuilder& DffBuilder::RawFile(const std::u16string& path, uint32_t size, uint32_t offset)
{
    Node& node = Place(path);
    node.raw = true;
    node.size = size;
    node.offset = offset;
    return *this;
}

DffBuilder& DffBuilder::Magic(const std::string& magic)
{
    magic_ = magic;
    return *this;
}

DffBuilder& DffBuilder::Version(uint8_t version)
{
    version_ = version;
    return *this;
}

DffBuilder& DffBuilder::Gap(uint32_t bytes)
{
    gap_ = bytes;
    return *this;
}

namespace {

// Walks the tree depth first, as the table lists it.
template <class Node>
void Walk(const Node& folder, const std::function<void(const Node&)>& visit)
{
    for (const auto& child : folder.children) {
        visit(*child);
        Walk(*child, visit);
    }
}

// Each entry is followed at once by its own child count and children, so a plain file is followed
// by a count of 0.
template <class Node>
void WriteEntries(x::mStream& out, const Node& folder, const std::function<void(const Node&, uint32_t&, uint32_t&)>& place)
{
    out << static_cast<int32_t>(folder.children.size());
    for (const auto& child : folder.children) {
        uint32_t size = 0;
        uint32_t offset = 0;
        place(*child, size, offset);
        out << child->name << size << offset;
        WriteEntries(out, *child, place);
    }
}

} // namespace

std::vector<uint8_t> DffBuilder::Build() const
{
    // The table's length does not depend on the offsets, so one dry run gives the start
    // of the contents.
    auto table = [&](uint32_t contentsStart) {
        x::mStream out;
        uint32_t next = contentsStart;
        WriteEntries<Node>(out, *root_, [&](const Node& node, uint32_t& size, uint32_t& offset) {
            // A node with children that is not raw matches neither branch and keeps size 0 and
            // offset 0.
            if (node.raw) {
                size = node.size;
                offset = node.offset;
            } else if (node.children.empty()) {
                size = static_cast<uint32_t>(node.contents.size());
                offset = next;
                next += size;
            }
        });
        return std::vector<uint8_t>(out.buffer, out.buffer + out.size);
    };
    // With a 3-byte magic, a 40-byte table and a gap of 2, start is 3 + 1 + 40 + 2 = 46; files of
    // 5 and 3 bytes then get offsets 46 and 51.
    const uint32_t start = static_cast<uint32_t>(magic_.size() + 1 + table(0).size() + gap_);
    std::vector<uint8_t> bytes(magic_.begin(), magic_.end());
    bytes.push_back(version_);
    const std::vector<uint8_t> entries = table(start);
    bytes.insert(bytes.end(), entries.begin(), entries.end());
    bytes.insert(bytes.end(), gap_, 0xEE);
    Walk<Node>(*root_, [&](const Node& node) {
        if (!node.raw && node.children.empty())
            bytes.insert(bytes.end(), node.contents.begin(), node.contents.end());
    });
    return bytes;
}

} // namespace test
