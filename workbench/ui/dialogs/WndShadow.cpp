/*
 * Keeps a layered, click-through popup under a window as its shadow. RegisterShadowClass looks up
 * UpdateLayeredWindow at run time and registers the class; Attach needs it first and otherwise
 * does nothing. Attach creates the popup, records the object in a process-wide map keyed by the
 * owner handle and subclasses the owner with OwnerWndProc. That procedure finds the object through
 * the map for each owner message and updates the kAttached, kShown and kOwnerVisible bits. It then
 * moves the shadow or calls Refresh, which renders the owner's outline through OwnerSpans and
 * RenderImage and pushes the pixels with UpdateLayeredWindow.
 */
#include "WndShadow.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "HandleOwners.h"

namespace {

typedef BOOL(WINAPI* UpdateLayeredWindowFunction)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                                   DWORD);

// Stays null until RegisterShadowClass finds the function. Attach and Refresh also test it as the
// sign that shadows can be made.
UpdateLayeredWindowFunction g_updateLayeredWindow = nullptr;
HINSTANCE g_instance = nullptr;
constexpr wchar_t kShadowClass[] = L"DuskyShadowWnd";

// The map allows one shadow per owner handle: a second Attach on the same owner replaces the
// entry.
std::map<HWND, CWndShadow*>& Shadows() {
  static std::map<HWND, CWndShadow*> shadows;
  return shadows;
}

// Produces ARGB with each colour channel scaled by alpha / 255 in integer arithmetic. Example: red
// 255 at alpha 120 becomes red 120; the default colour 0 leaves only the alpha byte set.
UINT32 Premultiplied(COLORREF colour, unsigned alpha) {
  return alpha << 24 | (GetRValue(colour) * alpha / 255) << 16 | (GetGValue(colour) * alpha / 255) << 8 |
         (GetBValue(colour) * alpha / 255);
}

// The spans of the owner's shape per row: its window region, or the whole
// rectangle when it has none.
std::vector<CWndShadow::Span> OwnerSpans(HWND owner, int width, int height) {
  // Without a window region, every row spans the full width.
  std::vector<CWndShadow::Span> spans(static_cast<size_t>(height), {0, width});
  CGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
  int kind = GetWindowRgn(owner, region);
  if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
    // With a region, the rows start empty and each row grows to the union of the region rectangles
    // that cross it. Gaps inside a row are filled in.
    for (auto& span : spans) span = {CWndShadow::kEmptyLeft, CWndShadow::kEmptyRight};
    // The first call, with no buffer, returns the size the data needs.
    DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<BYTE> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (size && GetRegionData(region, size, data)) {
      const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
      for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        // Region rectangles are clipped to rows 0..height-1 and columns 0..width.
        for (LONG y = std::max<LONG>(rects[i].top, 0); y < std::min<LONG>(rects[i].bottom, height); ++y) {
          CWndShadow::Span& span = spans[static_cast<size_t>(y)];
          int left = std::max<int>(rects[i].left, 0);
          int right = std::min<int>(rects[i].right, width);
          if (left >= right) continue;
          span.left = std::min(span.left, left);
          span.right = std::max(span.right, right);
        }
      }
    }
  }
  return spans;
}

}  // namespace

std::vector<UINT32> CWndShadow::RenderImage(int width, int height, const std::vector<Span>& ownerSpans,
                                            unsigned softness, int spread, unsigned opacity, COLORREF colour,
                                            int offsetX, int offsetY) {
  const int k = static_cast<int>(softness);
  const int s = spread;
  const int imageWidth = width + 2 * s;
  const int imageHeight = height + 2 * s;
  // A negative spread can make the image empty; Refresh makes the same test before calling.
  if (imageWidth <= 0 || imageHeight <= 0) return {};
  std::vector<UINT32> pixels(static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight), 0);
  const Span empty = {kEmptyLeft, kEmptyRight};
  auto ownerSpan = [&](int y) { return y >= 0 && y < static_cast<int>(ownerSpans.size()) ? ownerSpans[y] : empty; };

  // Shape in image coordinates: owner row y is image row y + s, moved right by s.
  std::vector<Span> core(static_cast<size_t>(imageHeight), empty);
  // The owner's row y becomes image row y + s, and its columns move right by s. Example: with s =
  // 3, owner row 0 {0,100} becomes image row 3 {3,103}.
  for (int y = 0; y < imageHeight; ++y) {
    Span span = ownerSpan(y - s);
    if (span.left < span.right) core[y] = {span.left + s, span.right + s};
  }
  auto coreSpan = [&](int y) { return y >= 0 && y < imageHeight ? core[y] : empty; };

  // Core: a softness larger than the spread shrinks the shape first.
  for (int pass = 0; pass < k - s; ++pass) {
    std::vector<Span> eroded(core.size());
    for (int y = 0; y < imageHeight; ++y) {
      Span above = coreSpan(y - 1), here = core[y], below = coreSpan(y + 1);
      eroded[y] = {std::max({above.left, here.left, below.left}) + 1,
                   std::min({above.right, here.right, below.right}) - 1};
      if (eroded[y].left >= eroded[y].right) eroded[y] = empty;
    }
    core.swap(eroded);
  }

  // Kernel of radius n: full strength inside t, fading to the rim.
  const int n = std::max(k, s);
  const int t = s > k ? s - k : 0;
  const int side = 2 * n + 1;
  std::vector<UINT32> kernel(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
  for (int dy = -n; dy <= n; ++dy) {
    for (int dx = -n; dx <= n; ++dx) {
      double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      unsigned alpha = 0;
      if (r < t)
        alpha = opacity;
      else if (r <= n)
        alpha = static_cast<unsigned>((1.0 - (r - t) / (k + 1)) * opacity);
      kernel[(dy + n) * side + (dx + n)] = alpha ? Premultiplied(colour, alpha) : 0;
    }
  }
  auto stamp = [&](int cx, int cy) {
    for (int dy = -n; dy <= n; ++dy) {
      int y = cy + dy;
      if (y < 0 || y >= imageHeight) continue;
      for (int dx = -n; dx <= n; ++dx) {
        int x = cx + dx;
        if (x < 0 || x >= imageWidth) continue;
        UINT32& pixel = pixels[static_cast<size_t>(y) * imageWidth + x];
        UINT32 value = kernel[(dy + n) * side + (dx + n)];
        // Pixels keep the larger value. Alpha sits in the top byte and all channels scale with it,
        // so the stronger stamp wins.
        if (value > pixel) pixel = value;
      }
    }
  };

  // Edges: the kernel along each core row's ends.
  for (int y = n; y <= imageHeight - n - 1; ++y) {
    Span here = core[y];
    if (here.left >= here.right) continue;
    Span above = coreSpan(y - 1), below = coreSpan(y + 1);
    int x = here.left;
    // The kernel is stamped only at a row's ends, up to where the rows above and below both cover
    // it. An empty neighbour has a huge left, so the first and last core rows are stamped along
    // their whole length.
    for (; x < std::min(here.right, std::max(above.left, below.left) + 1); ++x) stamp(x, y);
    for (x = std::max(x, std::min(above.right, below.right) - 1); x < here.right; ++x) stamp(x, y);
  }

  // Inside: full strength in the core, nothing where the owner stands.
  const UINT32 full = Premultiplied(colour, opacity);
  auto fill = [&](int y, int from, int to, UINT32 value) {
    from = std::max(from, 0);
    to = std::min(to, imageWidth);
    for (int x = from; x < to; ++x) pixels[static_cast<size_t>(y) * imageWidth + x] = value;
  };
  int first = std::min(n, std::max(s - offsetY, 0));
  // These bounds cover all core rows plus every image row that meets the owner's rows. Example:
  // height 400, s = 6, n = 10, offsetY = 0 gives rows 6..405, which are owner rows 0..399.
  int last = std::max(std::min(height + s - offsetY, height + 2 * s), height + 2 * s - n);
  for (int y = std::max(first, 0); y < std::min(last, imageHeight); ++y) {
    Span here = core[y];
    // The shadow sits offset from the owner, so image row y lies over owner row y + offsetY - s.
    // Example: offsetY = 5 and s = 0 puts image row 0 under owner row 5.
    int ownerRow = y + offsetY - s;
    if (ownerRow < 0 || ownerRow >= height) {
      fill(y, here.left, here.right, full);
      continue;
    }
    Span owner = ownerSpan(ownerRow);
    int ownerLeft = owner.left + s - offsetX;
    int ownerRight = owner.right + s - offsetX;
    if (owner.left >= owner.right) {
      fill(y, here.left, here.right, full);
      continue;
    }
    fill(y, here.left, std::min(ownerLeft, here.right), full);
    // The middle fill is not limited to the core. It also clears kernel stamps under the owner, so
    // the shadow never shows through a translucent owner.
    fill(y, std::max(ownerLeft, 0), std::min(ownerRight, imageWidth), 0);
    fill(y, std::max(ownerRight, here.left), here.right, full);
  }
  return pixels;
}

CWndShadow::~CWndShadow() {
  // An owner that outlives its shadow gets its own procedure back.
  for (auto it = Shadows().begin(); it != Shadows().end(); ++it) {
    if (it->second != this) continue;
    HWND owner = it->first;
    if (previous_ && IsWindow(owner)) SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    Shadows().erase(it);
    break;
  }
  if (GetShadowWindow() && IsWindow(shadow_)) DestroyWindow(shadow_);
}

bool CWndShadow::RegisterShadowClass(HINSTANCE instance) {
  // A second call after success returns false. A call that failed to find the function leaves the
  // pointer null, so a later call tries again.
  if (g_updateLayeredWindow) return false;
  HMODULE user32 = LoadLibraryW(L"USER32.DLL");
  if (!user32) return false;
  g_updateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
  if (!g_updateLayeredWindow) return false;
  g_instance = instance;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  // The shadow window needs no message handling of its own, because its picture comes only from
  // UpdateLayeredWindow.
  windowClass.lpfnWndProc = &DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kShadowClass;
  RegisterClassExW(&windowClass);
  return true;
}

// The owner is read back from the shadow window, so the setters can refresh without storing it.
HWND CWndShadow::Owner() const { return GetShadowWindow() ? GetWindow(shadow_, GW_OWNER) : nullptr; }

void CWndShadow::Attach(HWND owner) {
  if (!g_updateLayeredWindow) return;
  // The entry must exist before the subclass goes in, because OwnerWndProc finds its object only
  // through the map.
  Shadows()[owner] = this;
  // A plain popup: with a border and system menu the desktop would treat it
  // as an application window and hold up every hide and destroy of it.
  shadow_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr, WS_POPUP, CW_USEDEFAULT,
                            0, 0, 0, owner, nullptr, g_instance, nullptr);
  // kAttached is set first; SyncVisibility returns early without it.
  status_ = kAttached;
  SyncVisibility(owner);
  // previous_ is saved so OwnerWndProc can pass every message on.
  previous_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::OwnerWndProc)));
}

bool CWndShadow::SetSpread(int spread) {
  // Values inside the range fit the signed char field unchanged.
  if (spread < -20 || spread > 20) return false;
  spread_ = static_cast<signed char>(spread);
  if (status_ & kShown) Refresh(Owner());
  return true;
}

bool CWndShadow::SetSoftness(unsigned softness) {
  if (softness > 20) return false;
  softness_ = static_cast<BYTE>(softness);
  if (status_ & kShown) Refresh(Owner());
  return true;
}

bool CWndShadow::SetOpacity(unsigned opacity) {
  if (opacity > 255) return false;
  opacity_ = static_cast<BYTE>(opacity);
  if (status_ & kShown) Refresh(Owner());
  return true;
}

bool CWndShadow::SetOffset(int x, int y) {
  if (x < -20 || x > 20 || y < -20 || y > 20) return false;
  offsetX_ = static_cast<signed char>(x);
  offsetY_ = static_cast<signed char>(y);
  if (status_ & kShown) Refresh(Owner());
  return true;
}

void CWndShadow::SyncVisibility(HWND owner) {
  // Only the attached bit survives, and the others are recomputed. Example: a visible maximised
  // owner gets kOwnerVisible but not kShown, so the shadow is hidden.
  status_ &= kAttached;
  if (!status_) return;
  LONG style = GetWindowLongW(owner, GWL_STYLE);
  if (style & WS_VISIBLE) {
    status_ |= kOwnerVisible;
    if (!(style & (WS_MAXIMIZE | WS_MINIMIZE))) status_ |= kShown;
  }
  if (status_ & kShown) {
    ShowWindow(shadow_, SW_SHOWNOACTIVATE);
    Refresh(owner);
  } else {
    ShowWindow(shadow_, SW_HIDE);
  }
}

void CWndShadow::Refresh(HWND owner) {
  // GetShadowWindow is null before Attach and after the owner's WM_NCDESTROY.
  if (!GetShadowWindow() || !owner || !g_updateLayeredWindow) return;
  RECT rect;
  GetWindowRect(owner, &rect);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  int s = spread_;
  int imageWidth = width + 2 * s;
  int imageHeight = height + 2 * s;
  if (imageWidth <= 0 || imageHeight <= 0) return;
  std::vector<UINT32> image = RenderImage(width, height, OwnerSpans(owner, width, height), softness_, s, opacity_,
                                          colour_, offsetX_, offsetY_);

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = imageWidth;
  info.bmiHeader.biHeight = imageHeight;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  CGdiObject<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return;
  auto* rows = static_cast<UINT32*>(bits);
  // A positive biHeight makes the DIB bottom-up, so image row 0 is written to the last DIB row.
  for (int y = 0; y < imageHeight; ++y)
    std::copy_n(image.begin() + static_cast<ptrdiff_t>(y) * imageWidth, imageWidth,
                rows + static_cast<ptrdiff_t>(imageHeight - 1 - y) * imageWidth);

  // Example: an owner at (100,100) with offsets 5 and spread 0 puts the shadow at (105,105).
  POINT position = {rect.left + offsetX_ - s, rect.top + offsetY_ - s};
  SetWindowPos(shadow_, nullptr, position.x, position.y, imageWidth, imageHeight,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  CMemoryDC memory(nullptr);
  CSelection chosen(memory, bitmap);
  SIZE size = {imageWidth, imageHeight};
  POINT source = {0, 0};
  // AC_SRC_ALPHA with constant alpha 255 blends by each pixel's own alpha, which expects the
  // premultiplied values RenderImage gives.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  g_updateLayeredWindow(shadow_, nullptr, &position, &size, memory, &source, 0, &blend, ULW_ALPHA);
}

LRESULT CALLBACK CWndShadow::OwnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = Shadows().find(window);
  if (found == Shadows().end()) return DefWindowProcW(window, message, wParam, lParam);
  CWndShadow* self = found->second;
  // A local copy is needed because WM_NCDESTROY clears previous_, but the final forwarding call
  // still uses it.
  WNDPROC previous = self->previous_;
  switch (message) {
    case WM_MOVE:
      if (self->status_ & kShown) {
        RECT rect;
        GetWindowRect(window, &rect);
        // Same position formula as Refresh; only moved, since the size has not changed.
        SetWindowPos(self->shadow_, nullptr, rect.left + self->offsetX_ - self->spread_,
                     rect.top + self->offsetY_ - self->spread_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case WM_SIZE:
      if (self->status_ & kAttached) {
        if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
          ShowWindow(self->shadow_, SW_HIDE);
          self->status_ &= ~kShown;
        } else if (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) {
          self->status_ |= kOwnerVisible;
          // On a newly shown shadow, Refresh runs before ShowWindow, so the old picture never
          // flashes, and the next WM_PAINT renders once more.
          if (!(self->status_ & kShown)) {
            self->status_ |= kShown;
            self->Refresh(window);
            ShowWindow(self->shadow_, SW_SHOWNOACTIVATE);
            self->refreshPending_ = true;
          } else if (LOWORD(lParam) > LOWORD(self->lastSize_) || HIWORD(lParam) > HIWORD(self->lastSize_)) {
            self->refreshPending_ = true;
          } else {
            self->Refresh(window);
          }
        }
        self->lastSize_ = lParam;
      }
      break;
    case WM_PAINT:
      if (self->refreshPending_) {
        self->Refresh(window);
        self->refreshPending_ = false;
      }
      break;
    case WM_EXITSIZEMOVE:
      if (self->status_ & kShown) self->Refresh(window);
      break;
    case WM_SHOWWINDOW:
      if (self->status_ & kAttached) {
        // The owner handles the message first and its result is returned here, so it is not
        // forwarded twice.
        LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
        // A zero wParam means the owner is being hidden.
        if (!wParam) {
          ShowWindow(self->shadow_, SW_HIDE);
          self->status_ &= ~(kShown | kOwnerVisible);
        } else {
          self->refreshPending_ = true;
          self->SyncVisibility(window);
        }
        return result;
      }
      break;
    case WM_DESTROY:
      DestroyWindow(self->shadow_);
      break;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message, so the object is detached here. Its destructor then
      // neither restores a procedure nor destroys a window.
      Shadows().erase(window);
      self->previous_ = nullptr;
      self->shadow_ = reinterpret_cast<HWND>(-1);
      self->status_ = 0;
      break;
    case WM_DWMCOMPOSITIONCHANGED:
      self->SyncVisibility(window);
      break;
    default:
      break;
  }
  return CallWindowProcW(previous, window, message, wParam, lParam);
}
