/*
 * Opens an SDL window with an OpenGL context, shows the renderer's picture in it and turns window
 * events into game input. UpdateArea measures the drawable and stores the centred game area with
 * the point-to-pixel scale; ApplyScreen, Present and the pointer conversion in PollEvents read
 * those stored values, so after a resize they are out of date until UpdateArea runs again.
 * PollEvents also tracks the minimized and focused flags, and SetPaused passes their combined
 * effect on to the game. Open has to succeed before the calls that use the window.
 */
#include "platform/desktop/DesktopWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/Game.h"
#include "platform/desktop/Renderer.h"

// The side that runs out first is filled, and the other follows from the render's aspect. A 1000 x
// 800 drawable with a 1080 x 1920 render compares 1920000 with 864000, so the height is filled: h
// = 800, w = 450, x = 275, y = 0. A size of zero or less returns the default 1 x 1 area.
GameArea DesktopWindow::FitArea(int dw, int dh, int rw, int rh) {
    GameArea a;
    if (dw <= 0 || dh <= 0 || rw <= 0 || rh <= 0) return a;
    // the game's width over height, compared without rounding
    if (static_cast<long long>(dw) * rh <= static_cast<long long>(dh) * rw) {
        a.w = dw;
        a.h = std::max(1, static_cast<int>(std::lround(static_cast<double>(dw) * rh / rw)));
    } else {
        a.h = dh;
        a.w = std::max(1, static_cast<int>(std::lround(static_cast<double>(dh) * rw / rh)));
    }
    a.x = (dw - a.w) / 2;
    a.y = (dh - a.h) / 2;
    return a;
}

// The context goes before the window it was made for. Either may still be null when Open failed or
// was not called.
DesktopWindow::~DesktopWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
}

bool DesktopWindow::Open(const char* title, bool hidden, std::string& error) {
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    int w = 450, h = 800;
    SDL_Rect usable;
    // Usable heights under 870 shrink the window to 92 percent of that height at 9:16; 768 gives h
    // = 706 and w = 397. If the query fails, 450 x 800 stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h * 0.92 < h) {
        h = static_cast<int>(usable.h * 0.92);
        w = h * 9 / 16;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window, 180, 320);
    context = SDL_GL_CreateContext(window);
    // The window made above stays in its member on this failure, and the destructor releases it.
    if (!context) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // A refused swap interval is not an error: Open still succeeds, and VSync() tells the caller
    // that swaps do not wait for the display.
    vsync = SDL_GL_SetSwapInterval(1) == 0;
    return true;
}

void DesktopWindow::UpdateArea(const Display& d) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // Mouse events come in window points while the area is in drawable pixels. On a high-density
    // display a 450 point window with a 900 pixel drawable gives a scale of 2.
    pointScale = ww > 0 ? static_cast<float>(drawableWidth) / ww : 1.0f;
    area = FitArea(drawableWidth, drawableHeight, d.renderWidth, d.renderHeight);
}

void DesktopWindow::ApplyScreen(Display& d) const {
    d.screenWidth = area.w;
    d.screenHeight = area.h;
}

void DesktopWindow::Present(const Renderer& r) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    // A scissor left on by earlier drawing would clip both the clear, which paints the bars, and
    // the blit.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (r.Framebuffer()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.Framebuffer());
        // With an odd remainder the two bars differ by a row: height 1001 and an 800 high area at
        // y = 100 give y0 = 101.
        int y0 = drawableHeight - (area.y + area.h);  // GL counts rows from the bottom
        glBlitFramebuffer(0, 0, r.Width(), r.Height(), area.x, y0, area.x + area.w, y0 + area.h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    SDL_GL_SwapWindow(window);
}

void DesktopWindow::ToggleFullscreen() {
    // The desktop fullscreen flag contains the plain fullscreen bit, so the test is true for
    // either kind.
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopWindow::SetPaused(Game& game, bool on) {
    // PollEvents calls this after each window event, moves and resizes included; the test lets the
    // game hear of changes alone.
    if (on == paused) return;
    paused = on;
    game.Pause(on);
}

// With a scale of 2 and area.x = 100, a mouse x of 150 becomes 300 in the drawable and 200 on the
// game's screen.
Vec2 DesktopWindow::WindowToScreen(float x, float y) const { return ToScreen(area, x * pointScale, y * pointScale); }

// When this returns false, out has not been set and must not be read.
static bool MapKey(SDL_Keycode k, Key& out) {
    switch (k) {
        case SDLK_ESCAPE: case SDLK_AC_BACK: out = Key::Escape; return true;
        case SDLK_a: out = Key::A; return true;
        case SDLK_s: out = Key::S; return true;
        case SDLK_F11: out = Key::F11; return true;
        case SDLK_RETURN: case SDLK_KP_ENTER: out = Key::Return; return true;
        case SDLK_SPACE: out = Key::Space; return true;
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_BACKSPACE: out = Key::Backspace; return true;
        default: return false;
    }
}

void DesktopWindow::PollEvents(Game& game, bool feedInput, bool& muteToggled) {
    Input& in = game.input;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closed = true;
                // Closing the last window makes SDL send both a close event and SDL_QUIT, so each
                // handler first checks whether quitting was already requested.
                if (!game.QuitRequested()) game.Quit();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        closed = true;
                        if (!game.QuitRequested()) game.Quit();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN: minimized = false; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
                    default: break;
                }
                // The game runs only while the window is both shown and focused, so regaining
                // focus while still minimized does not resume it.
                SetPaused(game, minimized || !focused);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped, so a held key counts as one press.
                if (e.key.repeat) break;
                SDL_Keycode k = e.key.keysym.sym;
                bool down = e.type == SDL_KEYDOWN;
                if (down && (k == SDLK_F11 || (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) ToggleFullscreen();
                // Alt+Return belongs to the window: its press toggled fullscreen above, and
                // neither its press nor its release goes on to the game.
                if (k == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) break;
                if (down && k == SDLK_m) muteToggled = !muteToggled;
                Key key;
                // while a text field has the keyboard, letters are text and not the game's keys
                bool typing = game.ui.Focused(game.world) && k != SDLK_ESCAPE && k != SDLK_AC_BACK && k != SDLK_RETURN &&
                              k != SDLK_KP_ENTER && k != SDLK_BACKSPACE;
                // Escape, Return and Backspace still pass while a text field is focused; arrows
                // and Space do not. Typed characters arrive separately through SDL_TEXTINPUT.
                if (feedInput && !typing && MapKey(k, key)) {
                    if (down) in.QueueKeyDown(key);
                    else in.QueueKeyUp(key);
                }
                break;
            }
            case SDL_TEXTINPUT:
                if (feedInput) in.QueueText(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // SDL also makes mouse events out of touches. The finger events below handle
                // those, so without this test a tap would press twice.
                if (!feedInput || e.button.which == SDL_TOUCH_MOUSEID) break;
                int button = e.button.button == SDL_BUTTON_LEFT ? Input::kPrimary : e.button.button == SDL_BUTTON_RIGHT ? Input::kSecondary : -1;
                if (button < 0) break;
                Vec2 p = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                if (e.type == SDL_MOUSEBUTTONDOWN) in.QueuePointerDown(button, p.x, p.y);
                else in.QueuePointerUp(button, p.x, p.y);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (!feedInput || e.motion.which == SDL_TOUCH_MOUSEID) break;
                Vec2 p = WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                in.QueuePointerMove(p.x, p.y);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (!feedInput || e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // The precise value keeps fractions of a step from smooth-scrolling devices; the
                // whole-step value is the fallback when it is zero.
                float dy = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
                // A flipped direction means the system has inverted the wheel, so the sign is
                // turned back.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                in.QueueWheel(dy);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                if (!feedInput) break;
                // the first finger is the primary pointer; others are ignored
                if (e.type == SDL_FINGERDOWN && finger < 0) finger = static_cast<long long>(e.tfinger.fingerId);
                // While no finger is tracked the member is -1, so the motion or release of an
                // ignored finger stops here.
                if (static_cast<long long>(e.tfinger.fingerId) != finger) break;
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window, &ww, &wh);
                // Touch positions are fractions of the window, so they are scaled to points first:
                // 0.5 of a 450 point width is 225.
                Vec2 p = WindowToScreen(e.tfinger.x * ww, e.tfinger.y * wh);
                if (e.type == SDL_FINGERDOWN) in.QueuePointerDown(Input::kPrimary, p.x, p.y);
                else if (e.type == SDL_FINGERMOTION) in.QueuePointerMove(p.x, p.y);
                else {
                    in.QueuePointerUp(Input::kPrimary, p.x, p.y);
                    // Releasing the tracked finger lets the next finger that goes down become the
                    // primary pointer.
                    finger = -1;
                }
                break;
            }
            default:
                break;
        }
    }
}
