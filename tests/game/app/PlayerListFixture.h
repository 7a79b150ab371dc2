#pragma once
// The player lists over the default data: the controller with a club of players, a
// renderer on the recording device whose quads tell the colours a row is drawn in.
#include "GameFixture.h"

#include "engine/devices/zoVertexTypes.h"
#include "game/app/windows/player_list.h"
#include "game/protocol/message.h"
#include "tests/ui/ControlDrawFixture.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiLayout.h"

#ifdef VK_CLIENT_DATA_DIR

namespace gametest {

inline g::PlayerInfo Record(const char16_t* name, int32_t type, const char16_t* club, int32_t rating, int32_t table,
                            uint8_t small = 0, const char16_t* team = u"", int32_t third = 0)
{
    g::PlayerInfo p;
    p.name = name;
    p.playerType = type;
    p.firstText = club;
    p.rating = rating;
    p.table = table;
    p.smallValue = small;
    p.secondText = team;
    p.thirdInteger = third;
    p.fifthInteger = 2;
    return p;
}

// The fixture's own font of boxes, 6 units a letter, for names that must be cut.
struct BoxFonts : test::ControlDrawFixture {
    using ControlDrawFixture::BoxFont;
};

class PlayerListFixture : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        renderer = new zo::ImageRenderer;
        zo::SetImageRenderer(renderer.GetPtr());
        renderer->SetScreenRect(Device().backBufferRect);
        Build();
        game->SetCredentials(u"me", u"pw");
        game->SetLoginName(u"me");
        game->SetClub(u"Red", 0);
    }
    void TearDown() override
    {
        zo::SetImageRenderer(nullptr);
        renderer = nullptr;
        GameFixture::TearDown();
        // The reactions are the process's: the next suite starts without them.
        snMsg::ClearReactions();
    }

    void GoOnline()
    {
        std::filesystem::remove(folder.Native("params.xml"));
        game->SetUpToDate(true);
        ASSERT_NO_FATAL_FAILURE(Online());
    }
    // The ids and fields of what went to the server since the last call.
    std::vector<std::string> TakeSent()
    {
        std::vector<std::string> out;
        for (const test::ScriptedGameClient::Sent& s : front->sent)
            out.push_back(std::to_string(s.id) + s.fields);
        front->sent.clear();
        return out;
    }

    template <class T = g::PlayerList>
    x::H<T> LoadList(const std::u16string& file = g::PlayerList::kLayout)
    {
        x::H<ui::Window> loaded = ui::LoadLayout(file);
        return x::H<T>(x::DynamicCast<T>(loaded.GetPtr()));
    }
    static std::u16string Text(const ui::GfxLabel* label) { return label ? label->text.str : u"<none>"; }
    static bool Shows(ui::GfxImage* image) { return image && image->image && image->color.GetValue().a > 0; }

    // The colours of the visible quads a window draws alone.
    std::vector<uint32_t> DrawnColours(ui::Window& window)
    {
        TakeVertices();
        window.UpdateScreenPositions();
        window.Render(0);
        std::vector<uint32_t> colours;
        const std::vector<zo::VertexC> v = TakeVertices();
        for (size_t i = 0; i + 3 < v.size(); i += 4)
            if ((v[i].colour >> 24) != 0)
                colours.push_back(v[i].colour);
        return colours;
    }
    std::vector<zo::VertexC> TakeVertices() { return test::TakeVerticesOf(*renderer, taken_); }
    // The names of a list's rows, top to bottom.
    static std::vector<std::u16string> RowNames(const g::PlayerList& list)
    {
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < list.GetItemCount(); ++i) {
            const auto* row = x::DynamicCast<g::PlayerListNode>(list.GetItem(i));
            names.push_back(row ? Text(row->GetNameLabel()) : u"<no row>");
        }
        return names;
    }
    // The rows as the next frame shows them: that frame's walk over the list comes first.
    static std::vector<std::u16string> ShownRows(g::PlayerList& list)
    {
        ui::EventList events;
        list.Update(events);
        return RowNames(list);
    }

    x::H<zo::ImageRenderer> renderer;

private:
    int32_t taken_ = 0;
};

} // namespace gametest

#endif
