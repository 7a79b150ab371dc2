/*
 * Three visitors for node trees: two collect handles to matching nodes and one rewrites maxName in
 * place; each passes over a null node.
 */
#include "engine/scene/zoNodeEnumerators.h"

#include "base/xPath.h"

namespace zo {

void NodeByTypeEnumerator::Visit(Node* node)
{
    if (node && node->type == type)
        nodes.emplace_back(node);
}

void NodeByMaxNameEnumerator::Visit(Node* node)
{
    if (node && x::file::MatchMask(pattern.c_str(), node->maxName.c_str()))
        nodes.emplace_back(node);
}

void MaxNameAppendEnumerator::Visit(Node* node)
{
    if (node)
        node->maxName = prefix + node->maxName;
}

} // namespace zo
