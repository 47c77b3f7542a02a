#pragma once

class ModSourceParams;
class PluginParameter;

/** The processor's record of one (target, source) pair, held by the target's linked copy
    in the ModMirror: whether a route of the source acts on the target, whether the user
    muted it there, which of the source's routes it is and where that route's maps are.
    The map links point into the source's mirrored set. */
class Modder
{
public:
    Modder() = default;
    virtual ~Modder() = default;

    Modder (const Modder&) = delete;
    Modder& operator= (const Modder&) = delete;

    bool active = false;
    bool muted = false;
    ModSourceParams* sourceSet = nullptr;   // the mirrored set of the slot's source, not owned
    int routeIndex = -1;
    PluginParameter* lowMap = nullptr;
    PluginParameter* highMap = nullptr;
    PluginParameter* amount = nullptr;
};

class UnDetModder : public Modder {};
class RandModder  : public Modder {};
class KeyModder   : public Modder {};
class VelModder   : public Modder {};
class ADSRModder  : public Modder {};
class OscModder   : public Modder {};

class LFOModder : public Modder
{
public:
    PluginParameter* phaseOffset = nullptr;
};
