/*
 * Registers Hide by name and restarts its countdown on each enable.
 */
#include "platform/HideAfter.h"

#include "platform/Entity.h"

HideAfter::HideAfter() { Method("Hide", [this] { GetEntity().SetActive(false); }); }

void HideAfter::OnEnable() {
    CancelInvoke("Hide");
    Invoke("Hide", seconds);
}
