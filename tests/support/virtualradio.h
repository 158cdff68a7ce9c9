/*
 * Attaches a virtual SDL joystick, opens it for setting axes and buttons, and detaches it again on
 * destruction; SDL's joystick subsystem must be running throughout.
 */
#pragma once

#include <SDL.h>

namespace vantoro::test {

/// A transmitter made up through SDL's virtual joystick: attached while the
/// object lives, with its axes and buttons set by hand.
struct VirtualRadio {
    int index = -1;
    SDL_Joystick *joystick = nullptr;

    explicit VirtualRadio(const char *name, int axes = 6, int buttons = 4)
    {
        SDL_VirtualJoystickDesc desc;
        // Clears the fields not set below, callbacks included.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.name = name;
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0)
            joystick = SDL_JoystickOpen(index);
    }
    ~VirtualRadio()
    {
        if (!joystick)
            return;
        // Detaching needs a device index, which can shift as other joysticks come and go, so the
        // lasting instance ID is read before closing and looked up afterwards.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        }
    }
    VirtualRadio(const VirtualRadio &) = delete;
    VirtualRadio &operator=(const VirtualRadio &) = delete;

    // SDL applies the value at its next joystick update.
    void axis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
};

} // namespace vantoro::test
