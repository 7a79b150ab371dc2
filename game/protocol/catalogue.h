#pragma once
#include "engine/net/zoMessageRegistry.h"
#include "game/protocol/message.h"

#include <cstdint>
#include <span>
#include <string>

namespace snMsg {

// Which side sends a class: the client only, the server only (the client handles it),
// both, or neither.
enum class SentBy : uint8_t { Client, Server, Both, None };

struct CatalogueEntry {
    uint32_t id;
    const char16_t* name;
    SentBy sentBy;
    bool registered;              // false for the one class the receive path never makes
    Message* (*make)();           // a new message with its initial values
    zo::NetMsg::MessageRegistry::Creator create;   // the same, as the registry keeps it
};

// Every game message class, by id.
std::span<const CatalogueEntry> Catalogue();
const CatalogueEntry* FindCatalogueEntry(uint32_t id);   // null for an id without a class
std::u16string CatalogueName(uint32_t id);               // empty for an id without a class

// Stores the creators of the registered classes in the message registry. Calling it
// again changes nothing.
void RegisterGameMessages();

} // namespace snMsg
