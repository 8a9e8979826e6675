/*
 * Turns queued pointer, key, wheel and text events into the state the getters show during a frame.
 * The Queue methods only append; BeginFrame replays the events in arrival order and empties the
 * queue. EndFrame then wipes the edges, wheel travel and text, while held buttons, held keys and
 * the pointer position carry over. It has to run before the next BeginFrame, or the old edges
 * would show again.
 */
#include "platform/Input.h"

void Input::QueuePointerDown(int button, float x, float y) { queue.push_back({Event::PointerDown, button, Key::Escape, x, y, {}}); }
void Input::QueuePointerUp(int button, float x, float y) { queue.push_back({Event::PointerUp, button, Key::Escape, x, y, {}}); }
void Input::QueuePointerMove(float x, float y) { queue.push_back({Event::PointerMove, 0, Key::Escape, x, y, {}}); }
void Input::QueueKeyDown(Key k) { queue.push_back({Event::KeyDown, 0, k, 0, 0, {}}); }
void Input::QueueKeyUp(Key k) { queue.push_back({Event::KeyUp, 0, k, 0, 0, {}}); }
void Input::QueueWheel(float dy) { queue.push_back({Event::Wheel, 0, Key::Escape, 0, dy, {}}); }

void Input::QueueText(const std::string& utf8) {
    queue.push_back({Event::Text, 0, Key::Escape, 0, 0, utf8});
}

void Input::BeginFrame() {
    for (const Event& e : queue) {
        bool pointer = e.button >= 0 && e.button < 2;
        switch (e.kind) {
            case Event::PointerDown:
                // Only a change of held makes an edge, so a repeated press is ignored. A press and
                // release queued together set both down and up and leave held false, so a quick
                // click is not lost.
                if (pointer && !held[e.button]) {
                    down[e.button] = true;
                    held[e.button] = true;
                }
                position = {e.x, e.y};
                break;
            case Event::PointerUp:
                if (pointer && held[e.button]) {
                    up[e.button] = true;
                    held[e.button] = false;
                }
                position = {e.x, e.y};
                break;
            case Event::PointerMove:
                position = {e.x, e.y};
                break;
            case Event::KeyDown:
                // A repeated key-down for a key already held makes no new edge.
                if (!keysHeld.count(e.key)) {
                    keysDown.insert(e.key);
                    keysHeld.insert(e.key);
                }
                break;
            case Event::KeyUp:
                if (keysHeld.erase(e.key)) {
                    keysUp.insert(e.key);
                }
                break;
            case Event::Wheel:
                wheel += e.y;
                break;
            case Event::Text:
                typed += e.text;
                break;
        }
    }
    queue.clear();
}

void Input::EndFrame() {
    down[0] = down[1] = false;
    up[0] = up[1] = false;
    keysDown.clear();
    keysUp.clear();
    wheel = 0;
    typed.clear();
}

void Input::ClearFrame() {
    // held state stays, so that a press and its release pair up across frames
    EndFrame();
}
