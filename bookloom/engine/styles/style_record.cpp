/*
 * Implements style records built from up to eleven optional property groups, each either owned by
 * the style or borrowed from its base style. ApplyGroup merges a source group into a target field
 * by field, following the Take rules, and copies a borrowed group before the first write. The Edit
 * methods give a writable group the same way, and the destructor frees only groups the style does
 * not borrow from its base. InheritStyle covers the four inherited groups and MergeStyle all
 * eleven. The file also fills the default style, orders border sides and resolves lengths to
 * pixels.
 */
#include "style_record.h"

#include <cmath>
#include <new>

namespace {

// Field rules of applying one group: the source's stated value replaces the
// target's unless only gaps are filled and the target's is set.
void Take(int32_t* t, int32_t s, bool fillOnly, int32_t unset = 0) {
  // The unset sentinel is 0 unless given; text alignment and vertical-align kind pass -1, so 0 is
  // a real value there. Example with s = 3: t = 0 becomes 3; t = 2 stays 2 when fillOnly and
  // becomes 3 otherwise. s equal to the sentinel is never copied.
  if (s != unset && (!fillOnly || *t == unset)) *t = s;
}
// A length with unit 0 is unset.
void Take(__BLLENGTH* t, const __BLLENGTH& s, bool fillOnly) {
  if (s.unit != 0 && (!fillOnly || t->unit == 0)) *t = s;
}
void Take(__BLCOLOR* t, const __BLCOLOR& s, bool fillOnly) {
  if (s.kind != BL_COLOUR_UNSET && (!fillOnly || t->kind == BL_COLOUR_UNSET)) *t = s;
}
void Take(CWideString* t, const CWideString& s, bool fillOnly) {
  if (!s.IsEmpty() && (!fillOnly || t->IsEmpty())) *t = s;
}
// Lists such as families and faces are replaced whole, never appended to.
template <class T>
void Take(std::vector<T>* t, const std::vector<T>& s, bool fillOnly) {
  if (!s.empty() && (!fillOnly || t->empty())) *t = s;
}
void Take(ManifestItem** t, ManifestItem* s, bool fillOnly) {
  if (s && (!fillOnly || !*t)) *t = s;
}

// Families and faces are taken separately. A source with families but no faces replaces the
// families while the target keeps its old faces, which is why the cascade clears faces after
// merging fonts.
void Apply(__BLFONTSTYLE* t, const __BLFONTSTYLE& s, bool f) {
  Take(&t->families, s.families, f);
  Take(&t->style, s.style, f);
  Take(&t->weight, s.weight, f);
  Take(&t->sizeKind, s.sizeKind, f);
  Take(&t->size, s.size, f);
  Take(&t->sizeStep, s.sizeStep, f);
  Take(&t->variant, s.variant, f);
  Take(&t->colour, s.colour, f);
  Take(&t->lineHeight, s.lineHeight, f);
  Take(&t->faces, s.faces, f);
}
void Apply(__BLTEXTSTYLE* t, const __BLTEXTSTYLE& s, bool f) {
  // Alignment uses -1 for unset, so alignment 0 can still be inherited and filled.
  Take(&t->align, s.align, f, -1);
  Take(&t->decoration, s.decoration, f);
  Take(&t->transform, s.transform, f);
  Take(&t->indent, s.indent, f);
  Take(&t->wordSpacing, s.wordSpacing, f);
  Take(&t->letterSpacing, s.letterSpacing, f);
  Take(&t->whiteSpace, s.whiteSpace, f);
  Take(&t->direction, s.direction, f);
  Take(&t->unicodeBidi, s.unicodeBidi, f);
}
void Apply(__BLLISTSTYLE* t, const __BLLISTSTYLE& s, bool f) {
  Take(&t->type, s.type, f);
  Take(&t->position, s.position, f);
  Take(&t->imageUrl, s.imageUrl, f);
  Take(&t->imageItem, s.imageItem, f);
}
void Apply(__BLTABLESTYLE* t, const __BLTABLESTYLE& s, bool f) {
  Take(&t->collapse, s.collapse, f);
  Take(&t->horizontalSpacing, s.horizontalSpacing, f);
  Take(&t->verticalSpacing, s.verticalSpacing, f);
  Take(&t->captionSide, s.captionSide, f);
  Take(&t->emptyCells, s.emptyCells, f);
  Take(&t->layout, s.layout, f);
}
void Apply(__BLBOXSTYLE* t, const __BLBOXSTYLE& s, bool f) {
  Take(&t->display, s.display, f);
  Take(&t->floating, s.floating, f);
  Take(&t->verticalAlignKind, s.verticalAlignKind, f, -1);
  Take(&t->verticalAlign, s.verticalAlign, f);
  Take(&t->width, s.width, f);
  Take(&t->minWidth, s.minWidth, f);
  Take(&t->maxWidth, s.maxWidth, f);
  Take(&t->height, s.height, f);
  Take(&t->minHeight, s.minHeight, f);
  Take(&t->maxHeight, s.maxHeight, f);
}
void Apply(__BLEDGES* t, const __BLEDGES& s, bool f) {
  Take(&t->left, s.left, f);
  Take(&t->top, s.top, f);
  Take(&t->right, s.right, f);
  Take(&t->bottom, s.bottom, f);
}
void Apply(__BLBACKGROUND* t, const __BLBACKGROUND& s, bool f) {
  Take(&t->colour, s.colour, f);
  Take(&t->imageUrl, s.imageUrl, f);
  Take(&t->imageItem, s.imageItem, f);
  Take(&t->repeat, s.repeat, f);
  Take(&t->attachment, s.attachment, f);
  Take(&t->horizontal, s.horizontal, f);
  Take(&t->vertical, s.vertical, f);
}
void Apply(__BLBORDERSIDE* t, const __BLBORDERSIDE& s, bool f) {
  Take(&t->widthKind, s.widthKind, f);
  Take(&t->width, s.width, f);
  Take(&t->style, s.style, f);
  Take(&t->colour, s.colour, f);
}
void Apply(__BLBORDER* t, const __BLBORDER& s, bool f) {
  // Sides are applied index by index, each with its own field rules.
  for (int i = 0; i < 4; ++i) Apply(&t->sides[i], s.sides[i], f);
}
void Apply(__BLOUTLINE* t, const __BLOUTLINE& s, bool f) {
  Apply(&t->side, s.side, f);
  Take(&t->offset, s.offset, f);
}
void Apply(__BLPAGEBREAK* t, const __BLPAGEBREAK& s, bool f) {
  Take(&t->before, s.before, f);
  Take(&t->inside, s.inside, f);
  Take(&t->after, s.after, f);
}

// Null for a null source, and null when allocation fails (bad_alloc is caught).
template <class G>
G* CopyGroup(const G* source) {
  if (!source) return nullptr;
  try {
    return new G(*source);
  } catch (...) {
    return nullptr;
  }
}

template <class G>
G* NewGroup() {
  try {
    return new G();
  } catch (...) {
    return nullptr;
  }
}

// Applying one group: a target without the
// group shares its base's group object or receives a copy of the source's;
// else field by field. Memory running out leaves the group missing.
template <class G>
void ApplyGroup(G** target, const G* source, const G* baseGroup, bool fillOnly) {
  // Nothing to apply, or a group applied to itself (a style sharing the
  // base's group, filled from the base): nothing changes.
  if (!source || *target == source) return;
  // A target without the group takes the base's group object when the style has a base, whatever
  // the source holds; without a base it gets a copy of the source's group.
  if (!*target) {
    *target = baseGroup ? const_cast<G*>(baseGroup) : CopyGroup(source);
    return;
  }
  if (*target == baseGroup) {
    // Never written through: the style takes a copy of its own first.
    G* own = CopyGroup(baseGroup);
    if (!own) return;
    *target = own;
  }
  Apply(*target, *source, fillOnly);
}

template <class G>
G* EditGroup(G** slot, const G* baseGroup) {
  // An owned group is returned as is. A borrowed one is replaced by a copy, and a missing one by a
  // default-constructed group. On allocation failure null is returned and the slot is unchanged.
  if (*slot && *slot != baseGroup) return *slot;
  G* own = *slot ? CopyGroup(baseGroup) : NewGroup<G>();
  if (own) *slot = own;
  return own;
}

template <class G>
void FreeGroup(G** slot, const G* baseGroup) {
  // A group is treated as borrowed when it is the very object the base holds now. A style must
  // therefore be destroyed while its base still holds the same groups.
  if (*slot != baseGroup) delete *slot;
  *slot = nullptr;
}

template <class G>
const G* BaseGroup(const __BLSTYLE* base, const G* (__BLSTYLE::*get)() const) {
  // With no base there is nothing to borrow from, so every group counts as owned.
  return base ? (base->*get)() : nullptr;
}

}  // namespace

__BLSTYLE::~__BLSTYLE() {
  const __BLSTYLE* b = base_;
  FreeGroup(&font_, b ? b->font_ : nullptr);
  FreeGroup(&text_, b ? b->text_ : nullptr);
  FreeGroup(&list_, b ? b->list_ : nullptr);
  FreeGroup(&table_, b ? b->table_ : nullptr);
  FreeGroup(&box_, b ? b->box_ : nullptr);
  FreeGroup(&padding_, b ? b->padding_ : nullptr);
  FreeGroup(&margin_, b ? b->margin_ : nullptr);
  FreeGroup(&background_, b ? b->background_ : nullptr);
  FreeGroup(&border_, b ? b->border_ : nullptr);
  FreeGroup(&outline_, b ? b->outline_ : nullptr);
  FreeGroup(&pageBreak_, b ? b->pageBreak_ : nullptr);
}

__BLFONTSTYLE* __BLSTYLE::EditFont() { return EditGroup(&font_, BaseGroup(base_, &__BLSTYLE::Font)); }
__BLTEXTSTYLE* __BLSTYLE::EditText() { return EditGroup(&text_, BaseGroup(base_, &__BLSTYLE::Text)); }
__BLLISTSTYLE* __BLSTYLE::EditList() { return EditGroup(&list_, BaseGroup(base_, &__BLSTYLE::List)); }
__BLTABLESTYLE* __BLSTYLE::EditTable() { return EditGroup(&table_, BaseGroup(base_, &__BLSTYLE::Table)); }
__BLBOXSTYLE* __BLSTYLE::EditBox() { return EditGroup(&box_, BaseGroup(base_, &__BLSTYLE::Box)); }
__BLEDGES* __BLSTYLE::EditPadding() { return EditGroup(&padding_, BaseGroup(base_, &__BLSTYLE::Padding)); }
__BLEDGES* __BLSTYLE::EditMargin() { return EditGroup(&margin_, BaseGroup(base_, &__BLSTYLE::Margin)); }
__BLBACKGROUND* __BLSTYLE::EditBackground() {
  return EditGroup(&background_, BaseGroup(base_, &__BLSTYLE::Background));
}
__BLBORDER* __BLSTYLE::EditBorder() { return EditGroup(&border_, BaseGroup(base_, &__BLSTYLE::Border)); }
__BLOUTLINE* __BLSTYLE::EditOutline() { return EditGroup(&outline_, BaseGroup(base_, &__BLSTYLE::Outline)); }
__BLPAGEBREAK* __BLSTYLE::EditPageBreak() {
  return EditGroup(&pageBreak_, BaseGroup(base_, &__BLSTYLE::PageBreak));
}

// Null when allocation fails.
__BLSTYLE* CreateStyle(int32_t id) { return new (std::nothrow) __BLSTYLE(id); }

// Every group is copied, borrowed ones included, so the copy owns all of its groups. A group whose
// copy fails is left missing instead of failing the whole copy.
__BLSTYLE* CopyStyle(const __BLSTYLE* source, int32_t id) {
  if (!source) return nullptr;
  __BLSTYLE* copy = CreateStyle(id);
  if (!copy) return nullptr;
  copy->font_ = CopyGroup(source->font_);
  copy->text_ = CopyGroup(source->text_);
  copy->list_ = CopyGroup(source->list_);
  copy->table_ = CopyGroup(source->table_);
  copy->box_ = CopyGroup(source->box_);
  copy->padding_ = CopyGroup(source->padding_);
  copy->margin_ = CopyGroup(source->margin_);
  copy->background_ = CopyGroup(source->background_);
  copy->border_ = CopyGroup(source->border_);
  copy->outline_ = CopyGroup(source->outline_);
  copy->pageBreak_ = CopyGroup(source->pageBreak_);
  return copy;
}

bool InheritStyle(__BLSTYLE* target, const __BLSTYLE* source, bool fillOnly) {
  // False only for a null target or source; missing groups in the source simply change nothing.
  if (!target || !source) return false;
  const __BLSTYLE* b = target->base_;
  ApplyGroup(&target->font_, source->font_, b ? b->font_ : nullptr, fillOnly);
  ApplyGroup(&target->text_, source->text_, b ? b->text_ : nullptr, fillOnly);
  ApplyGroup(&target->list_, source->list_, b ? b->list_ : nullptr, fillOnly);
  ApplyGroup(&target->table_, source->table_, b ? b->table_ : nullptr, fillOnly);
  return true;
}

bool MergeStyle(__BLSTYLE* target, const __BLSTYLE* source, bool fillOnly) {
  if (!InheritStyle(target, source, fillOnly)) return false;
  const __BLSTYLE* b = target->base_;
  ApplyGroup(&target->background_, source->background_, b ? b->background_ : nullptr, fillOnly);
  ApplyGroup(&target->outline_, source->outline_, b ? b->outline_ : nullptr, fillOnly);
  ApplyGroup(&target->box_, source->box_, b ? b->box_ : nullptr, fillOnly);
  ApplyGroup(&target->border_, source->border_, b ? b->border_ : nullptr, fillOnly);
  ApplyGroup(&target->padding_, source->padding_, b ? b->padding_ : nullptr, fillOnly);
  ApplyGroup(&target->margin_, source->margin_, b ? b->margin_ : nullptr, fillOnly);
  ApplyGroup(&target->pageBreak_, source->pageBreak_, b ? b->pageBreak_ : nullptr, fillOnly);
  return true;
}

void DestroyStyle(__BLSTYLE* style) { delete style; }

void FillDefaultStyle(__BLSTYLE* s) {
  if (!s) return;
  // The zero lengths use unit 4, which is px in the keyword table; the background position starts
  // at zero percent.
  const __BLLENGTH automatic{1, 0};
  const __BLLENGTH zeroPx{4, 0};
  const __BLLENGTH zeroPercent{BL_UNIT_PERCENT, kBLPositionStart};
  if ((s->font_ = NewGroup<__BLFONTSTYLE>())) {
    s->font_->style = 1;
    // Font values follow the keyword table: weight 4 is normal and size kind 5 is medium.
    s->font_->weight = 4;
    s->font_->sizeKind = 5;
    s->font_->sizeStep = 1;
    s->font_->variant = 1;
    s->font_->lineHeight = automatic;
  }
  if ((s->text_ = NewGroup<__BLTEXTSTYLE>())) {
    // Decoration 16 is the keyword table's none, apart from every decoration bit.
    s->text_->decoration = 16;
    s->text_->transform = 1;
    s->text_->indent = automatic;
    s->text_->wordSpacing = automatic;
    s->text_->letterSpacing = automatic;
    s->text_->whiteSpace = 1;
    s->text_->direction = 1;
  }
  if ((s->list_ = NewGroup<__BLLISTSTYLE>())) {
    s->list_->type = 2;
    s->list_->position = 2;
  }
  if ((s->table_ = NewGroup<__BLTABLESTYLE>())) {
    s->table_->collapse = 1;
    s->table_->captionSide = 1;
    s->table_->emptyCells = 2;
    s->table_->layout = 1;
  }
  if ((s->box_ = NewGroup<__BLBOXSTYLE>())) {
    s->box_->display = 1;
    s->box_->floating = 1;
    for (__BLLENGTH* l : {&s->box_->width, &s->box_->minWidth, &s->box_->maxWidth, &s->box_->height,
                          &s->box_->minHeight, &s->box_->maxHeight})
      *l = automatic;
  }
  for (__BLEDGES** edges : {&s->padding_, &s->margin_}) {
    if ((*edges = NewGroup<__BLEDGES>())) (*edges)->left = (*edges)->top = (*edges)->right = (*edges)->bottom = zeroPx;
  }
  if ((s->background_ = NewGroup<__BLBACKGROUND>())) {
    s->background_->colour.kind = BL_COLOUR_TRANSPARENT;
    s->background_->repeat = 1;
    s->background_->attachment = 1;
    s->background_->horizontal = zeroPercent;
    s->background_->vertical = zeroPercent;
  }
  if ((s->border_ = NewGroup<__BLBORDER>())) {
    // Width kind 3 is the keyword table's medium; the other border fields stay unset.
    for (__BLBORDERSIDE& side : s->border_->sides) side.widthKind = 3;
  }
  if ((s->outline_ = NewGroup<__BLOUTLINE>())) {
    s->outline_->side.widthKind = 3;
    s->outline_->side.style = 1;
    s->outline_->side.colour.kind = BL_COLOUR_INVERT;
  }
  if ((s->pageBreak_ = NewGroup<__BLPAGEBREAK>())) s->pageBreak_->before = s->pageBreak_->inside = s->pageBreak_->after = 1;
}

bool BorderSideLess(const __BLBORDERSIDE* a, const __BLBORDERSIDE* b) {
  // A null side sorts first. Fields are compared in order: style, width kind, colour kind, then
  // alpha, red, green and blue.
  if (!a) return true;
  if (!b) return false;
  const int32_t left[] = {a->style, a->widthKind, a->colour.kind, a->colour.alpha, a->colour.red, a->colour.green, a->colour.blue};
  const int32_t right[] = {b->style, b->widthKind, b->colour.kind, b->colour.alpha, b->colour.red, b->colour.green, b->colour.blue};
  for (size_t i = 0; i < sizeof(left) / sizeof(left[0]); ++i) {
    if (left[i] != right[i]) return left[i] < right[i];
  }
  // The width counts only for width kind 1. Widths within 0.0001 of each other count as equal, so
  // neither side is less.
  if (a->widthKind != 1) return false;
  if (a->width.unit != b->width.unit) return a->width.unit < b->width.unit;
  return b->width.value - a->width.value > 0.0001;
}

// Converts to pixels at book.resolution dots per inch. Units 3 and 5 (em and ex in the keyword
// table) both multiply by the default font size. Example at 96 dpi: 12pt gives 12 / 72 * 96 = 16,
// 1pc gives 16 as well, and 2.54cm gives 96. Percent takes that share of the reference (50% of 300
// is 150), or 0 when the reference is negative; unit 0 and unknown units give 0.
double ResolveLength(double reference, const BLLengthBasis& book, const __BLLENGTH& length) {
  double v = length.value;
  double dpi = book.resolution;
  switch (length.unit) {
    case 3:
    case 5: return v * book.defaultFontSize;
    case 4: return v;
    case 6: return reference >= 0 ? v * reference / 100 : 0;
    case 7: return v / 72 * dpi;
    case 8: return v * dpi;
    case 9: return v / 2.54 * dpi;
    case 10: return v / 25.4 * dpi;
    case 11: return v * 12 / 72 * dpi;
    default: return 0;
  }
}
