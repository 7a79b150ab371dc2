#pragma once
// A screen with one chat panel, as the club's bar and the game screen hold theirs: the
// history, the entry line, Send and Clear history. The panel's children carry the ids of
// a screen's Next, Back and Exit, which the screen must never see from it. Written into
// the test's data folder and read by the real layout reader.
#include <cstdint>
#include <string>

namespace gametest {

constexpr char kChatLayoutFile[] = "chat_test.xml";
constexpr int32_t kChatPanelId = 50;

// Without the entry line the panel's second child is a plain label.
inline std::string ChatLayout(bool withEntry = true)
{
    const std::string text = R"xml(<text><GfxText str=""><color><AnimControl_Color4 offset="(1, 1, 1, 1)"/></color><font><Font fileName="language\english\fonts\sans14.xml"/></font></GfxText></text>)xml";
    const std::string entry = withEntry ? R"xml(
        <GfxEdit id="1" name="entry" parentRelative="1" maxText="120" string="typed in the layout">
          <pos><AnimControl_Vector2 offset="(0, 150)"/></pos>
          <size><AnimControl_Vector2 offset="(300, 22)"/></size>
          )xml" + text + R"xml(
        </GfxEdit>)xml"
                                        : R"xml(
        <GfxLabel id="1" name="notAnEntry" parentRelative="1"/>)xml";
    auto button = [&](const char* id, const char* name, const char* x) {
        return std::string(R"xml(
        <GfxButton id=")xml") + id + R"xml(" name=")xml" + name + R"xml(" parentRelative="1">
          <pos><AnimControl_Vector2 offset="()xml" + x + R"xml(, 176)"/></pos>
          <size><AnimControl_Vector2 offset="(140, 22)"/></size>
          )xml" + text + R"xml(
        </GfxButton>)xml";
    };
    return R"xml(<Window id="1" name="chatScreen">
  <size><AnimControl_Vector2 offset="(640, 480)"/></size>
  <childs>
    <WndChat id=")xml" + std::to_string(kChatPanelId) + R"xml(" name="chat" parentRelative="1">
      <pos><AnimControl_Vector2 offset="(20, 20)"/></pos>
      <size><AnimControl_Vector2 offset="(300, 200)"/></size>
      <childs>
        <GfxMultilineText name="history" parentRelative="1" wrapText="0">
          <size><AnimControl_Vector2 offset="(300, 140)"/></size>
          )xml" + text + R"xml(
        </GfxMultilineText>)xml" + entry + button("2", "send", "0") + button("3", "clearHistory", "160") + R"xml(
      </childs>
    </WndChat>
  </childs>
</Window>
)xml";
}

} // namespace gametest
