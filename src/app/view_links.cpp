#include "app/view_links.h"

ViewLinks& ViewLinks::Shared() {
    static ViewLinks links;
    return links;
}
