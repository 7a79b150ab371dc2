#pragma once
#include "base/xReflection.h"

#include <cstdint>

namespace zo {

// Puts the bodies of the console commands that reach the engine's devices, resources
// and console into the command table; the start-up calls it before the environment
// registers its commands.
void InstallEngineCommands();

// Writes each reflected class's declaration into the program's log and, when released,
// prints how many it wrote.
class ClassInterfaceWriter : public x::ClassVisitor {
public:
    ClassInterfaceWriter() = default;
    ~ClassInterfaceWriter() override;
    ClassInterfaceWriter(const ClassInterfaceWriter&) = delete;
    ClassInterfaceWriter& operator=(const ClassInterfaceWriter&) = delete;
    void VisitClass(x::Class* cls) override;
    int32_t GetCount() const { return count_; }

private:
    int32_t count_ = 0;
};

// The normal map of a height map's red channel, saved as a BMP file: "Error: " and the
// reason when either file cannot be used.
void HeightToNormalMap(const std::u16string& source, const std::u16string& destination, float amplitude);

} // namespace zo
