#include "document/document.h"

#include "document/shared_state.h"
#include "document/view_events.h"

Document& Document::Shared() {
    static Document document;
    return document;
}

const std::string& Document::Path() const { return CurrentFile; }

std::int64_t Document::Size() const { return CurrentSize; }

std::uint64_t Document::Choice() const { return FileChoices; }

void Document::Choose(const std::string& path, std::int64_t size) {
    CurrentFile = path;
    CurrentSize = size;
    ++FileChoices;
    PatternPage = 0;
    selection = {};
    emit ViewEvents::Shared().FileChosen();
}
