#pragma once
// The OK button of the connection-error dialog: clears the resident entities by name and starts
// the app again from the start-up scene, which makes them anew, one of each.

#include "platform/Behaviour.h"

class ConnectionError : public Behaviour {
public:
    ConnectionError();
    const char* TypeName() const override { return "ConnectionError"; }

    void OkBtn();
};
