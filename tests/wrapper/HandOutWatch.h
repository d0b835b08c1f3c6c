#pragma once
// A watch over the wrapper pool's hand-outs, for test binaries that reach the pool through the
// SNMP client. Linking the object library wrapper_hand_out_watch puts StartSession3 and
// EndSession into the test binary itself: the client's calls land there first and are passed on
// unchanged to the wrapper library's own functions, so the pool behaves as it always does. The
// watch counts what it saw since the program started.

namespace wrappertest {

struct THandOutCounts {
    // Exclusive instances (index > 0) handed out; index 0 is shared by design.
    long handOuts = 0;
    // Hand-outs of an instance that still had a holder.
    long secondHolders = 0;
    // Instances given back without a holder.
    long releasesWithoutHolder = 0;
    // Hand-outs of an instance to another security id than the one it was first handed to
    // (a copy belongs to one security id for the life of the pool).
    long foreignSecurityIds = 0;
    // Indexes beyond what the watch keeps track of.
    long outOfRange = 0;
    // Requests for an instance that asked for it to be reloaded first, exclusive or not.
    long reloadRequests = 0;
};

THandOutCounts HandOutCounts();

}  // namespace wrappertest
