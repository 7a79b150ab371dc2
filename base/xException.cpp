#include "base/xException.h"

#include "platform/os/pfUtf8.h"

namespace x {

Exception::Exception(std::u16string text, int32_t code)
    : text_(std::move(text)), code_(code), narrow_(pf::Utf16ToUtf8(text_))
{
}

} // namespace x
