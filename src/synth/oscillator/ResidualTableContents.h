#pragma once

/** Computes the step- and ramp-residual tables (params/ResidualTables.h) the first
    time it is called; later calls return at once. Thread-safe; call it while the
    engine is built, never from a render thread. */
void fillResidualTables();

/** Computes both tables again, unconditionally. Not while any voice renders. */
void computeResidualTables();
