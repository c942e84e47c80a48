/*
 * Gives the one process-wide ViewRequests, made on first call.
 */
#include "document/view_requests.h"

ViewRequests& ViewRequests::Shared() {
    static ViewRequests requests;
    return requests;
}
