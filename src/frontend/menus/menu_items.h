// Menu item appearances (`MI_I_*`): what one menu field looks like on screen,
// one or two sprites of the menu's sprite system with the patterns behind
// them. Each field owns exactly one item, made by MakeMenuItem from its
// record's item kind.
#pragma once

#include "engine/mem_res/pool_block.h"
#include "frontend/menus/menu_types.h"

#include <cstdint>
#include <memory>

class Sprite;
class VSS_Pattern;
class MapPattern;
class MapPatternA;
class MapPatternSH;
class SprPattern_SH;
class TextPattern;

// Texts the rendered items keep: 47 characters.
constexpr int kMenuItemTextMax = 47;

class MI_I_Base {
public:
    MI_I_Base(MenuHeader* header, MenuFieldRec* record) : header_(header), record_(record) {}
    // Removes the item's sprites (deleting them) and deletes its patterns.
    virtual ~MI_I_Base() = default;
    MI_I_Base(const MI_I_Base&) = delete;
    MI_I_Base& operator=(const MI_I_Base&) = delete;

    virtual void Build(const char* text) = 0;
    virtual void SetText(const char* text) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void Refresh() {}
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual void Select() {}
    virtual void Deselect() {}

protected:
    // The header's font of that index; none outside the five.
    Font* HeaderFont(int32_t index) const;
    // A hidden sprite of the pattern, added at the given priority.
    Sprite* AddSprite(VSS_Pattern* pattern, int32_t priority);
    void RemoveSprite(Sprite*& sprite);

    MenuHeader* header_;
    MenuFieldRec* record_;
};

// Base of the three items that render their text into their own bitmap.
class MI_I_TextBase : public MI_I_Base {
public:
    using MI_I_Base::MI_I_Base;
    ~MI_I_TextBase() override;

    void Show() override;
    void Hide() override;
    void MoveTo(int32_t x, int32_t y) override;
    // The text's size in the record's font, raised to the minimum size, plus
    // the margins on both sides.
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    const char* Text() const { return text_; }
    const uint8_t* Pixels() const { return pixels_.get(); }

protected:
    // The picture pattern and sprite, and the shadow when the record asks.
    void MakeSprites();
    // Copies the text, sizes the bitmap (layers x w x h bytes, cleared) and
    // gives it to the patterns.
    void Resize(const char* text, int layers);
    // The text drawn opaque into a w x h layer at the margins, clipped to it.
    void DrawTextInto(uint8_t* layer);
    void PixelsChanged();

    char text_[kMenuItemTextMax + 1] = {};
    PoolBytes pixels_;
    int32_t w_ = 0;
    int32_t h_ = 0;
    size_t bytes_ = 0;
    MapPattern* picture_ = nullptr;
    Sprite* sprite_ = nullptr;
    MapPatternSH* shadow_ = nullptr;
    Sprite* shadowSprite_ = nullptr;
};

class MI_I_SolidT : public MI_I_TextBase {
public:
    using MI_I_TextBase::MI_I_TextBase;
    void Build(const char* text) override;
    void SetText(const char* text) override;
};

// Text over the frames of the header's fill pattern; the text layer is
// copied onto the picture without its key bytes (0xFF here).
class MI_I_FilledT : public MI_I_TextBase {
public:
    using MI_I_TextBase::MI_I_TextBase;
    void Build(const char* text) override;
    void SetText(const char* text) override;
    void Refresh() override;
    void Select() override;
    void Deselect() override;

protected:
    virtual uint8_t KeyByte() const { return 0xFF; }
    void Render();

    int32_t selected_ = 0;
    int32_t refreshCount_ = 0;
};

// The same, copying the text layer without its bytes 0.
class MI_I_FilledST : public MI_I_FilledT {
public:
    using MI_I_FilledT::MI_I_FilledT;

protected:
    uint8_t KeyByte() const override { return 0; }
};

// The record's picture (a frame-animated sprite pattern), stepped on every
// refresh; it has no text.
class MI_I_Bitmap : public MI_I_Base {
public:
    using MI_I_Base::MI_I_Base;
    ~MI_I_Bitmap() override;
    void Build(const char* text) override;
    // Fatal: pictures carry no text.
    void SetText(const char* text) override;
    void Show() override;
    void Hide() override;
    void MoveTo(int32_t x, int32_t y) override;
    void Refresh() override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;

private:
    SprPatternBase* picture_ = nullptr;
    SprPattern_SH* shadow_ = nullptr;
    Sprite* sprite_ = nullptr;
    Sprite* shadowSprite_ = nullptr;
};

// A text pattern in header font 0, font 1 while selected.
class MI_I_Font2 : public MI_I_Base {
public:
    using MI_I_Base::MI_I_Base;
    ~MI_I_Font2() override;
    void Build(const char* text) override;
    void SetText(const char* text) override;
    void Show() override;
    void Hide() override;
    void MoveTo(int32_t x, int32_t y) override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    void Select() override;
    void Deselect() override;

private:
    TextPattern* pattern_ = nullptr;
    Sprite* sprite_ = nullptr;
};

// A content sprite with a translucent highlight bar behind it while the field
// is current.
class MI_I_BaseShadow : public MI_I_Base {
public:
    using MI_I_Base::MI_I_Base;
    ~MI_I_BaseShadow() override;
    void Show() override;
    void Hide() override;
    void MoveTo(int32_t x, int32_t y) override;
    int32_t GetWidth() override { return w_; }
    int32_t GetHeight() override { return h_; }
    // Makes the bar (when there is none): (w + e) x (h + 6), e = 8, or the
    // record's highlight width - w + 8 when w is below it.
    void Select() override;
    void Deselect() override;

    bool Highlighted() const { return highlight_ != nullptr; }
    Sprite* ContentSprite() const { return sprite_; }
    Sprite* HighlightSprite() const { return highlightSprite_; }

protected:
    void PlaceHighlight();

    int32_t w_ = 0;
    int32_t h_ = 0;
    VSS_Pattern* content_ = nullptr;
    MapPatternA* highlight_ = nullptr;
    PoolBytes highlightPixels_;
    Sprite* sprite_ = nullptr;
    Sprite* highlightSprite_ = nullptr;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t extraW_ = 0;
    int32_t extraH_ = 0;
};

// A text in the record's font; its size is measured once, at Build.
class MI_I_Shadow : public MI_I_BaseShadow {
public:
    using MI_I_BaseShadow::MI_I_BaseShadow;
    ~MI_I_Shadow() override;
    void Build(const char* text) override;
    void SetText(const char* text) override;

private:
    TextPattern* pattern_ = nullptr;
};

// The item of the record's item kind, or none for any other kind.
std::unique_ptr<MI_I_Base> MakeMenuItem(MenuHeader* header, MenuFieldRec* record);
