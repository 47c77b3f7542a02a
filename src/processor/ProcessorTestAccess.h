#pragma once

#include "processor/ZphsynthAAudioProcessor.h"

/** Reaches the parts the processor owns, for the tests and the factory-bank builder,
    which check and prepare what no host or editor can reach. The plug-in never uses it.
    Each accessor gives a const part for a const processor. */
struct ProcessorTestAccess
{
    template <typename P> static auto& model (P& p) noexcept            { return p.model; }
    template <typename P> static auto& storage (P& p) noexcept          { return p.storage; }
    template <typename P> static auto& routes (P& p) noexcept           { return p.routes; }
    template <typename P> static auto& controllers (P& p) noexcept      { return p.controllers; }
    template <typename P> static auto& notices (P& p) noexcept          { return p.noticeQueue; }
    template <typename P> static auto& clipboardProgram (P& p) noexcept { return p.clipboardProgram; }
    template <typename P> static auto& pendingMessage (P& p) noexcept   { return p.pendingMessage; }
    template <typename P> static auto& programLoadError (P& p) noexcept { return p.programLoadError; }
    template <typename P> static auto& bankLoadError (P& p) noexcept    { return p.bankLoadError; }
    template <typename P> static auto& browseFolder (P& p) noexcept     { return p.browseFolder; }
    template <typename P> static auto& drawerOpen (P& p) noexcept       { return p.drawerOpen; }
    template <typename P> static auto& bulkLoadActive (P& p) noexcept   { return p.bulkLoadActive; }
    template <typename P> static auto& carriedEvents (P& p) noexcept    { return p.carriedEvents; }
    template <typename P> static auto& sampleRate (P& p) noexcept       { return p.sampleRate; }
    template <typename P> static auto& engine (P& p) noexcept           { return *p.synthEngine; }
    template <typename P> static auto& versionText (P& p) noexcept      { return p.versionText; }

    static void setBankRevertBaseline (ZphsynthAAudioProcessor& p, int bank)  { p.setBankRevertBaseline (bank); }
    static StoredProgram& currentStored (ZphsynthAAudioProcessor& p)          { return p.storage.current(); }
};
