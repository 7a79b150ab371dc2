/*
 * Adds a line naming the supported cards after the engine's own failure report, for a test whose
 * four version numbers are all 1.
 */
#include "game/app/program/shader_version_test.h"

namespace g {

ShaderVersionTest::ShaderVersionTest() : zo::ShaderVersionTest(1, 1, 1, 1) {}

void ShaderVersionTest::ReportFailure(zo::SystemRequirementsReport& report)
{
    zo::ShaderVersionTest::ReportFailure(report);
    report.AddFailure(u"Supported videocards are GeForce 3 or above and ATI Radeon 8500 or above. GeForce 4 MX "
                      u"family isn't supported.");
}

} // namespace g
