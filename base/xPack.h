#pragma once
#include "base/xFileFinder.h"
#include "base/xFileStream.h"
#include "base/xPackSettings.h"
#include "base/xSmartPtr.h"

#include <string>

namespace x {

// One source of data files: a folder on disk or an archive. Names are the program's
// paths relative to the pack's root ('\' between folders). A pack answers null or false
// where it cannot give a file; it never throws at its caller.
class Pack : public RefCount {
public:
    // A new stream the caller owns. The settings, when given, decide which extensions a
    // stem name ("name.*") may take; null accepts any.
    virtual H<fStream> OpenFile(const std::u16string& name, const ResourceTypeSettings* settings) = 0;
    virtual H<FileFinder> CreateFinder(const std::u16string& mask) = 0;
    virtual bool HasFile(const std::u16string& name) = 0;
};

} // namespace x
