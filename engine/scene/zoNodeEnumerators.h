#pragma once
#include "engine/scene/zoNode.h"

#include <string>

namespace zo {

// Collects the nodes whose type text equals the given one, in visiting order.
class NodeByTypeEnumerator : public x::Enumerator<Node> {
public:
    explicit NodeByTypeEnumerator(std::u16string type) : type(std::move(type)) {}
    void Visit(Node* node) override;

    NodeList nodes;
    std::u16string type;
};

// Collects the nodes whose maxName matches the file-name pattern ('?', '*', any case).
class NodeByMaxNameEnumerator : public x::Enumerator<Node> {
public:
    explicit NodeByMaxNameEnumerator(std::u16string pattern) : pattern(std::move(pattern)) {}
    void Visit(Node* node) override;

    NodeList nodes;
    std::u16string pattern;
};

// Puts the prefix in front of every maxName; the prefix brings its own separator.
class MaxNameAppendEnumerator : public x::Enumerator<Node> {
public:
    explicit MaxNameAppendEnumerator(std::u16string prefix) : prefix(std::move(prefix)) {}
    void Visit(Node* node) override;

    std::u16string prefix;
};

} // namespace zo
