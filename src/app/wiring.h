#pragma once

namespace tavenra::core {
class Core;
}
namespace tavenra::ui {
class ListImportDialog;
class NetworkDialog;
class ParticipantPage;
}  // namespace tavenra::ui

namespace tavenra::app {

// How the console connects its windows to Core and to each other, one function a piece.
// Console calls each once, when the windows are made; the tests of those windows call the
// same functions on a Core of their own, so a window under test is wired as in the program.

// The central unit's reply to the address request shows in the network dialog.
void wireNetworkDialog(core::Core &core, ui::NetworkDialog &dialog);

// A list the participant page has read goes to the import preview.
void wireListImport(ui::ParticipantPage &page, ui::ListImportDialog &preview);

}  // namespace tavenra::app
