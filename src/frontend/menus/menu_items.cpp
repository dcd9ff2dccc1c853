/*
 * Builds and updates the sprites and patterns that draw a menu field, one class per look. The
 * factory hands out an unbuilt item; Build then creates its patterns and sprites, and later calls
 * change text, position, visibility or selection. Rendered texts are composed as bytes in a pool
 * block shared by the picture and its shadow, while the other looks leave drawing to a text or
 * picture pattern. Sprites refer to patterns and patterns to pixel blocks, so teardown runs in
 * that order. The header and record are only borrowed and are read again on later calls, so both
 * must outlive the item.
 */
#include "frontend/menus/menu_items.h"

#include "engine/system/fatal.h"
#include "engine/vss/font.h"
#include "engine/vss/game_patterns.h"
#include "engine/vss/map_pattern.h"
#include "engine/vss/spr_pattern.h"
#include "engine/vss/sprite.h"
#include "engine/vss/text_pattern.h"
#include "engine/vss/vss_system.h"
#include "frontend/frontend_context.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kModule = "vn_menu_i";
constexpr uint8_t kShadowLevel = 0x90;
constexpr uint8_t kPictureShadowLevel = 0x80;

// Needs a destination of kMenuItemTextMax + 1 bytes. A longer text is cut at 47 characters, and
// null becomes an empty text.
void CopyText(char* dst, const char* src)
{
    size_t n = 0;
    if (src)
        while (n < static_cast<size_t>(kMenuItemTextMax) && src[n]) ++n;
    std::memcpy(dst, src ? src : "", n);
    dst[n] = 0;
}

} // namespace

// ---- MI_I_Base --------------------------------------------------------------

Font* MI_I_Base::HeaderFont(int32_t index) const
{
    if (index < 0 || index >= 5) return nullptr;
    return header_->fonts[index];
}

Sprite* MI_I_Base::AddSprite(VSS_Pattern* pattern, int32_t priority)
{
    Sprite* sprite = new Sprite(pattern, -1, 4);
    // Without a sprite system the sprite belongs to no owner, and RemoveSprite then deletes it
    // directly.
    if (header_->sprites) header_->sprites->AddSprite(priority, sprite);
    return sprite;
}

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
// Destructors rely on this when a derived class has already removed the sprite.
void MI_I_Base::RemoveSprite(Sprite*& sprite)
{
    if (!sprite) return;
    if (sprite->owner)
        sprite->owner->RemoveSprite(sprite, 1);
    else
        delete sprite;
    sprite = nullptr;
}

// ---- MI_I_TextBase ----------------------------------------------------------

MI_I_TextBase::~MI_I_TextBase()
{
    // Both sprites go before the patterns they refer to. The pixel block is a member, so it is
    // released only after this body has deleted the patterns that point into it.
    RemoveSprite(shadowSprite_);
    RemoveSprite(sprite_);
    delete shadow_;
    delete picture_;
}

void MI_I_TextBase::MakeSprites()
{
    picture_ = new MapPattern(1, 1, nullptr);
    sprite_ = AddSprite(picture_, header_->priority);
    // Buttons, choices, bars and input strings may carry a darkened copy.
    if (record_->shadow && record_->kind >= MFK_BUTTON && record_->kind <= MFK_INPUT_STRING) {
        shadow_ = new MapPatternSH(1, 1, nullptr);
        shadow_->level = kShadowLevel;
        shadowSprite_ = AddSprite(shadow_, header_->priority - 1);
    }
}

// The text is raised to the minimum before the margins are added: a text 40 wide with minWidth 60
// and marginX 4 gives 60 + 8 = 68. A missing font counts as width 0.
int32_t MI_I_TextBase::GetWidth()
{
    Font* font = HeaderFont(record_->font);
    int32_t tw = font ? font->TextWidth(text_) : 0;
    return std::max(tw, record_->minWidth) + 2 * record_->marginX;
}

int32_t MI_I_TextBase::GetHeight()
{
    Font* font = HeaderFont(record_->font);
    int32_t th = font ? font->TextHeight(text_) : 0;
    return std::max(th, record_->minHeight) + 2 * record_->marginY;
}

// MakeSprites must have run, because the picture is used unchecked. The text is copied first since
// GetWidth and GetHeight measure text_.
void MI_I_TextBase::Resize(const char* text, int layers)
{
    CopyText(text_, text);
    w_ = std::max(GetWidth(), 0);
    h_ = std::max(GetHeight(), 0);
    const size_t bytes = static_cast<size_t>(w_) * static_cast<size_t>(h_) * static_cast<size_t>(layers);
    // The block is kept when the byte count is the same, even if the shape differs: 40 x 10 and 20
    // x 20 both need 400 bytes in one layer. The patterns are therefore given the new width and
    // height every time.
    if (bytes != bytes_) pixels_.reset();
    // At least one byte is requested, so an item of zero size still has a valid pixel pointer.
    if (!pixels_) pixels_ = AllocPoolBytes(std::max<size_t>(bytes, 1));
    bytes_ = bytes;
    std::memset(pixels_.get(), 0, bytes);
    picture_->pixels = pixels_.get();
    picture_->width = w_;
    picture_->height = h_;
    if (shadow_) {
        shadow_->pixels = pixels_.get();
        shadow_->width = w_;
        shadow_->height = h_;
    }
}

void MI_I_TextBase::DrawTextInto(uint8_t* layer)
{
    Font* font = HeaderFont(record_->font);
    if (!font || !text_[0]) return;
    int32_t tw = 0;
    int32_t th = 0;
    font->MeasureText(&tw, &th, text_);
    if (tw <= 0 || th <= 0) return;
    // Drawn whole into a scratch bitmap, then the part inside the layer is
    // copied, so that margins or minimum sizes of any sign stay inside.
    std::vector<uint8_t> scratch(static_cast<size_t>(tw) * static_cast<size_t>(th), 0);
    font->DrawText(scratch.data(), tw, text_, 0);
    const int32_t x0 = record_->marginX;
    const int32_t y0 = record_->marginY;
    for (int32_t row = 0; row < th; ++row) {
        const int32_t y = y0 + row;
        if (y < 0 || y >= h_) continue;
        // Clips the columns on both sides. With marginX -3 and a text 20 wide, w_ is 14, so from
        // is 3 and to is min(20, 17) = 17: 14 bytes land at column 0, exactly filling the row.
        const int32_t from = std::max(0, -x0);
        const int32_t to = std::min(tw, w_ - x0);
        if (from >= to) continue;
        std::memcpy(layer + static_cast<size_t>(y) * w_ + (x0 + from),
                    scratch.data() + static_cast<size_t>(row) * tw + from, static_cast<size_t>(to - from));
    }
}

// Must follow every change to the shared pixels, as both the shadow and the picture show them.
void MI_I_TextBase::PixelsChanged()
{
    if (shadow_) shadow_->UpdateSprites();
    picture_->UpdateSprites();
}

void MI_I_TextBase::Show()
{
    if (sprite_) sprite_->Show();
    if (shadowSprite_) shadowSprite_->Show();
}

void MI_I_TextBase::Hide()
{
    if (sprite_) sprite_->Hide();
    if (shadowSprite_) shadowSprite_->Hide();
}

void MI_I_TextBase::MoveTo(int32_t x, int32_t y)
{
    if (sprite_) sprite_->SetPosition(x, y, 0);
    if (shadowSprite_) shadowSprite_->SetPosition(x + record_->shadowDx, y + record_->shadowDy, 0);
}

// ---- MI_I_SolidT ------------------------------------------------------------

void MI_I_SolidT::Build(const char* text)
{
    MakeSprites();
    SetText(text);
}

void MI_I_SolidT::SetText(const char* text)
{
    // Resize clears the single layer to 0, so the margins around the text stay 0.
    Resize(text, 1);
    DrawTextInto(pixels_.get());
    PixelsChanged();
}

// ---- MI_I_FilledT / MI_I_FilledST -------------------------------------------

void MI_I_FilledT::Build(const char* text)
{
    MakeSprites();
    SetText(text);
}

void MI_I_FilledT::SetText(const char* text)
{
    // Two layers of w x h bytes: the first is the visible picture, the second holds the text alone
    // so that Render can put it over a new fill frame each time.
    Resize(text, 2);
    Render();
}

// Composes one frame: clears the picture, steps the fill pattern and draws its middle part, then
// lays the text over it. The fill pattern belongs to the header, so items sharing that header step
// the same animation.
void MI_I_FilledT::Render()
{
    uint8_t* picture = pixels_.get();
    uint8_t* layer = picture + static_cast<size_t>(w_) * h_;
    const size_t area = static_cast<size_t>(w_) * h_;
    // Where the fill pattern is smaller than the item the picture stays 0.
    std::memset(picture, 0, area);
    if (SprPatternBase* fill = header_->fillPattern) {
        fill->SetFrame(-1, 1);
        int32_t fw = 0;
        int32_t fh = 0;
        fill->GetSize(&fw, &fh);
        // Centres the fill on the item. A fill 100 wide over an item 60 wide gives sx 20, so
        // columns 20 to 79 are drawn from column 0. A fill 40 wide gives sx -10, so all 40 columns
        // are drawn from column 10.
        const int32_t sx = (fw - w_) / 2;
        const int32_t sy = (fh - h_) / 2;
        const int32_t left = std::max(sx, 0);
        const int32_t top = std::max(sy, 0);
        const int32_t right = std::min(sx + w_, fw);
        const int32_t bottom = std::min(sy + h_, fh);
        if (left < right && top < bottom) {
            RectXYWH part{left, top, right - left, bottom - top};
            fill->Draw(part, picture + static_cast<size_t>(top - sy) * w_ + (left - sx), w_);
        }
    }
    DrawTextInto(layer);
    const uint8_t key = KeyByte();
    for (size_t i = 0; i < area; ++i)
        if (layer[i] != key) picture[i] = layer[i];
    PixelsChanged();
}

// Counts every refresh, selected or not, but redraws only while selected and from the second one
// on. If Select makes the first call, the count becomes 1 and the picture from SetText stays; the
// next Refresh redraws.
void MI_I_FilledT::Refresh()
{
    ++refreshCount_;
    if (selected_ && refreshCount_ > 1) Render();
}

void MI_I_FilledT::Select()
{
    selected_ = 1;
    Refresh();
}

// Only stops the animation; the last frame drawn stays on screen.
void MI_I_FilledT::Deselect() { selected_ = 0; }

// ---- MI_I_Bitmap ------------------------------------------------------------

MI_I_Bitmap::~MI_I_Bitmap()
{
    RemoveSprite(shadowSprite_);
    RemoveSprite(sprite_);
    delete shadow_; // the picture belongs to the table's owner
}

void MI_I_Bitmap::Build(const char*)
{
    picture_ = record_->picture;
    // A record without a picture leaves every pointer null; the other methods check for that, and
    // the size is then reported as 1 x 1.
    if (!picture_) return;
    sprite_ = AddSprite(picture_, header_->priority);
    if (record_->shadow && record_->kind >= MFK_BUTTON && record_->kind <= MFK_INPUT_STRING) {
        shadow_ = new SprPattern_SH(picture_, kPictureShadowLevel);
        shadowSprite_ = AddSprite(shadow_, header_->priority - 1);
    }
}

void MI_I_Bitmap::SetText(const char*) { FatalError("Not supported!", kModule, __LINE__); }

void MI_I_Bitmap::Show()
{
    if (sprite_) sprite_->Show();
    if (shadowSprite_) shadowSprite_->Show();
}

void MI_I_Bitmap::Hide()
{
    if (sprite_) sprite_->Hide();
    if (shadowSprite_) shadowSprite_->Hide();
}

void MI_I_Bitmap::MoveTo(int32_t x, int32_t y)
{
    if (sprite_) sprite_->SetPosition(x, y, 0);
    if (shadowSprite_) shadowSprite_->SetPosition(x + record_->shadowDx, y + record_->shadowDy, 0);
}

void MI_I_Bitmap::Refresh()
{
    if (!picture_) return;
    const int32_t before = picture_->CurrentFrame();
    picture_->SetFrame(-1, 1);
    // The shadow is made from the same picture, so it is told only when the step really changed
    // the frame.
    if (shadow_ && picture_->CurrentFrame() != before) shadow_->Changed();
}

int32_t MI_I_Bitmap::GetWidth()
{
    int32_t w = 1;
    int32_t h = 1;
    if (picture_) picture_->GetSize(&w, &h);
    return w;
}

int32_t MI_I_Bitmap::GetHeight()
{
    int32_t w = 1;
    int32_t h = 1;
    if (picture_) picture_->GetSize(&w, &h);
    return h;
}

// ---- MI_I_Font2 -------------------------------------------------------------

MI_I_Font2::~MI_I_Font2()
{
    RemoveSprite(sprite_);
    delete pattern_;
}

// Uses header font 0 whatever the record's font says. Build must come before the other calls,
// which use the pattern and sprite unchecked.
void MI_I_Font2::Build(const char* text)
{
    pattern_ = new TextPattern();
    pattern_->Init(HeaderFont(0));
    pattern_->SetText(text);
    sprite_ = AddSprite(pattern_, header_->priority);
}

void MI_I_Font2::SetText(const char* text) { pattern_->SetText(text); }
void MI_I_Font2::Show() { sprite_->Show(); }
void MI_I_Font2::Hide() { sprite_->Hide(); }
void MI_I_Font2::MoveTo(int32_t x, int32_t y) { sprite_->SetPosition(x, y, 0); }

int32_t MI_I_Font2::GetWidth()
{
    int32_t w = 0;
    int32_t h = 0;
    pattern_->GetSize(&w, &h);
    return w;
}

int32_t MI_I_Font2::GetHeight()
{
    int32_t w = 0;
    int32_t h = 0;
    pattern_->GetSize(&w, &h);
    return h;
}

void MI_I_Font2::Select() { pattern_->SetFont(HeaderFont(1)); }
void MI_I_Font2::Deselect() { pattern_->SetFont(HeaderFont(0)); }

// ---- MI_I_BaseShadow / MI_I_Shadow --------------------------------------------

MI_I_BaseShadow::~MI_I_BaseShadow()
{
    // When a derived destructor has already done this work, both calls find null pointers and do
    // nothing.
    Deselect();
    RemoveSprite(sprite_);
}

void MI_I_BaseShadow::Select()
{
    // An existing bar is kept, so selecting twice does not make a second one.
    if (highlight_) return;
    const FrontendContext& fe = CurrentFrontend();
    extraW_ = 8;
    // Widens the bar to the record's minimum: with w_ 50 and marginX 80, extraW_ is 38 and the bar
    // is 88 wide. With w_ 100 it stays 8 and the bar is 108 wide.
    if (static_cast<uint32_t>(w_) < static_cast<uint32_t>(record_->marginX)) extraW_ = record_->marginX - w_ + 8;
    extraH_ = 6;
    const int32_t bw = std::max(w_ + extraW_, 0);
    const int32_t bh = std::max(h_ + extraH_, 0);
    highlightPixels_ = AllocPoolBytes(std::max<size_t>(static_cast<size_t>(bw) * bh, 1));
    std::memset(highlightPixels_.get(), static_cast<uint8_t>(fe.menuHighlightColour), static_cast<size_t>(bw) * bh);
    highlight_ = new MapPatternA(bw, bh, nullptr);
    highlight_->pixels = highlightPixels_.get();
    highlight_->width = bw;
    highlight_->height = bh;
    highlight_->level = static_cast<uint8_t>(fe.menuHighlightLevel);
    highlightSprite_ = new Sprite(highlight_, -1, 4);
    PlaceHighlight();
    // The bar follows the content's visibility, so selecting a hidden field does not make a bar
    // appear alone.
    if (sprite_ && !sprite_->IsHidden()) highlightSprite_->Show();
    if (header_->sprites) header_->sprites->AddSprite(header_->priority - 1, highlightSprite_);
}

void MI_I_BaseShadow::Deselect()
{
    if (!highlight_) return;
    // The sprite goes first, then its pattern, then the pixels the pattern points to. A null
    // highlight_ is what marks the item as not highlighted.
    RemoveSprite(highlightSprite_);
    delete highlight_;
    highlight_ = nullptr;
    highlightPixels_.reset();
}

void MI_I_BaseShadow::PlaceHighlight()
{
    if (!highlightSprite_) return;
    // For centred fields the extra width is split evenly: extraW_ 38 puts the bar 19 to the left.
    // Otherwise it starts 4 to the left and any widening goes to the right. Of the 6 extra rows, 4
    // lie above the content and 2 below.
    if ((record_->alignment & 3) == 1)
        highlightSprite_->SetPosition(x_ - extraW_ / 2, y_ - 4, 0);
    else
        highlightSprite_->SetPosition(x_ - 4, y_ - 4, 0);
}

void MI_I_BaseShadow::Show()
{
    if (sprite_) sprite_->Show();
    if (highlightSprite_) highlightSprite_->Show();
}

void MI_I_BaseShadow::Hide()
{
    if (sprite_) sprite_->Hide();
    if (highlightSprite_) highlightSprite_->Hide();
}

void MI_I_BaseShadow::MoveTo(int32_t x, int32_t y)
{
    // The position is kept even without a bar, so that one made later by Select is placed
    // correctly.
    x_ = x;
    y_ = y;
    if (sprite_) sprite_->SetPosition(x, y, 0);
    PlaceHighlight();
}

MI_I_Shadow::~MI_I_Shadow()
{
    // The sprite has to go here, before pattern_ is deleted; the base destructor runs only
    // afterwards.
    Deselect();
    RemoveSprite(sprite_);
    delete pattern_;
}

void MI_I_Shadow::Build(const char* text)
{
    pattern_ = new TextPattern();
    pattern_->Init(HeaderFont(record_->font));
    pattern_->SetText(text);
    pattern_->GetSize(&w_, &h_);
    content_ = pattern_;
    sprite_ = AddSprite(pattern_, header_->priority);
    x_ = 0;
    y_ = 0;
}

void MI_I_Shadow::SetText(const char* text)
{
    pattern_->SetText(text);
    if (highlight_) {
        // Select returns at once while a bar exists, so the old one is removed first. The new bar
        // takes the frontend's current highlight colour and level.
        Deselect();
        Select();
    }
}

// ---- Factory ------------------------------------------------------------------

std::unique_ptr<MI_I_Base> MakeMenuItem(MenuHeader* header, MenuFieldRec* record)
{
    // The item comes back without sprites or patterns, so the caller must check for null and then
    // call Build.
    switch (record->itemKind) {
    case MIK_SOLID_T: return std::make_unique<MI_I_SolidT>(header, record);
    case MIK_FILLED_T: return std::make_unique<MI_I_FilledT>(header, record);
    case MIK_FILLED_ST: return std::make_unique<MI_I_FilledST>(header, record);
    case MIK_BITMAP: return std::make_unique<MI_I_Bitmap>(header, record);
    case MIK_FONT2: return std::make_unique<MI_I_Font2>(header, record);
    case MIK_SHADOW: return std::make_unique<MI_I_Shadow>(header, record);
    default: return nullptr;
    }
}
