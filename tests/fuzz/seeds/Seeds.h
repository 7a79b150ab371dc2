#pragma once
#include <string>

// The seed writers of the fuzz groups: each writes its files into the folder.
namespace fuzz {
void WriteXmlSeeds(const std::string& folder);
void WriteObjectSeeds(const std::string& folder);
void WriteSettingsSeeds(const std::string& folder);
void WriteRecordSeeds(const std::string& folder);
void WriteConsoleSeeds(const std::string& folder);
void WriteAnimSeeds(const std::string& folder);
void WriteTextureAnimSeeds(const std::string& folder);
void WriteSffSeeds(const std::string& folder);
void WriteNetSeeds(const std::string& folder);
void WriteUpdaterSeeds(const std::string& folder);
void WriteImageSeeds(const std::string& folder);
void WriteFontSeeds(const std::string& folder);
void WriteBlendSeeds(const std::string& folder);
} // namespace fuzz
