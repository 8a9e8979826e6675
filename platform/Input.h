#pragma once
// Pointer and keyboard state of the current frame. Events are queued as they arrive and become
// this frame's "down" and "up" at the start of the next frame.

#include <set>
#include <string>
#include <vector>

#include "platform/Widget.h"

enum class Key { Escape, A, S, F11, Return, Space, Left, Right, Up, Down, Backspace };  // Escape is Back

class Input {
public:
    static constexpr int kPrimary = 0;
    static constexpr int kSecondary = 1;

    // Queueing, from the window or the runner.
    void QueuePointerDown(int button, float x, float y);
    void QueuePointerUp(int button, float x, float y);
    void QueuePointerMove(float x, float y);
    void QueueKeyDown(Key k);
    void QueueKeyUp(Key k);
    void QueueWheel(float dy);
    void QueueText(const std::string& utf8);  // characters typed (the keyboard's text, not its keys)

    void BeginFrame();  // applies the queue
    void EndFrame();    // clears this frame's edges
    void ClearFrame();  // this frame's presses, releases and keys went elsewhere (an ad's screen)

    bool GetPointerDown(int button) const { return button >= 0 && button < 2 && down[button]; }
    bool GetPointer(int button) const { return button >= 0 && button < 2 && held[button]; }
    bool GetPointerUp(int button) const { return button >= 0 && button < 2 && up[button]; }
    Vec2 PointerPosition() const { return position; }
    bool GetKeyDown(Key k) const { return keysDown.count(k) > 0; }
    bool GetKey(Key k) const { return keysHeld.count(k) > 0; }
    bool GetKeyUp(Key k) const { return keysUp.count(k) > 0; }
    float Wheel() const { return wheel; }
    const std::string& Typed() const { return typed; }  // this frame's typed text

private:
    struct Event {
        enum Kind { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Wheel, Text } kind;
        int button = 0;
        Key key = Key::Escape;
        float x = 0, y = 0;
        std::string text;
    };

    std::vector<Event> queue;
    bool down[2] = {false, false};
    bool held[2] = {false, false};
    bool up[2] = {false, false};
    Vec2 position;
    std::set<Key> keysDown, keysHeld, keysUp;
    float wheel = 0;
    std::string typed;
};
