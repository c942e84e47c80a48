#pragma once
// What a view did, told to whichever other views listen, so the windows never reach into
// one another. Requests (what one view asks another to do) are apart, in view_requests.h.
// Nothing here is stored between runs.

#include "core/byte_range.h"
#include "document/signature_mark.h"

#include <QObject>

#include <cstdint>
#include <vector>

class ViewEvents : public QObject {
    Q_OBJECT

public:
    // The one the windows share.
    static ViewEvents& Shared();

    // The pattern window's page as last told (PageShown), for a view that opens later.
    [[nodiscard]] ByteRange ShownPage() const { return shownPage; }
    // How the pattern cells are coloured as last told (CellColouringChanged): 0 by value in
    // palette `paletteItem`, 1 by class, 2 by local entropy.
    [[nodiscard]] int ColouringScheme() const { return colouringScheme; }
    [[nodiscard]] int ColouringPalette() const { return colouringPalette; }
    // The hits of the last "Find all" in the file chosen now: offsets in file order (the
    // first MaxMarkedHits of them), each `HitLength()` bytes long.
    [[nodiscard]] const std::vector<std::int64_t>& Hits() const { return hits; }
    [[nodiscard]] std::int64_t HitLength() const { return hitLength; }
    // Keeps the hits and tells the views (HitsMarked); none clears them.
    void MarkHits(std::vector<std::int64_t> offsets, std::int64_t length);

    static constexpr std::size_t MaxMarkedHits = 10000;

    // The hit the find bar went to last (Next, Previous, F3, a click in its list), ringed in
    // the views while it is the selection; empty for none. Tells the views (HitsMarked).
    [[nodiscard]] ByteRange Found() const { return found; }
    void MarkFound(ByteRange hit);
    // The embedded files and rule matches of the last signature scan of the file chosen now,
    // in offset order (the first MaxSignatureMarks of them).
    [[nodiscard]] const std::vector<SignatureMark>& SignatureMarks() const { return signatureMarks; }
    // Keeps `marks` (put in offset order) and tells the views (SignaturesMarked); none clears them.
    void MarkSignatures(std::vector<SignatureMark> marks);

    static constexpr std::size_t MaxSignatureMarks = 10000;

private:
    ViewEvents();
    ByteRange shownPage;
    int colouringScheme = 0;
    int colouringPalette = 1;
    std::vector<std::int64_t> hits;
    std::int64_t hitLength = 0;
    ByteRange found;
    std::vector<SignatureMark> signatureMarks;

signals:
    // The pattern window drew the page of bytes [start, end); end <= start: no page is drawn.
    void PageShown(std::int64_t start, std::int64_t end);
    // The pointer is over the main window's bar of `value`; -1 when it left the graph.
    void GraphValuePointed(int value);
    // The pointer is over a pattern cell of `value`; -1 when it left the pane.
    void CellValuePointed(int value);
    // Another file was chosen (Document::Choose): whatever was made of the last one is stale.
    void FileChosen();
    // The byte in focus moved (Document::Focus).
    void FocusMoved(std::int64_t offset);
    // The focus was pinned or let go of (Document::FocusPinned), whether it moved or not.
    void FocusPinChanged(bool pinned);
    // The selection changed (Document::Selection); empty when it was cleared.
    void SelectionChanged();
    // The pattern cells are coloured otherwise now (see ColouringScheme).
    void CellColouringChanged(int scheme, int paletteItem);
    // The hits of "Find all" changed (see Hits); none when they were cleared.
    void HitsMarked();
    // The signature marks changed (see SignatureMarks); none when they were cleared.
    void SignaturesMarked();
};
