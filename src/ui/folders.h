#pragma once

#include <QString>

namespace tavenra::ui {

// Where a file dialog opens: the user's documents folder where it exists, else the home
// folder. (A documents folder that does not exist would be taken by the dialog as a file
// name and shown in the name field.)
QString documentsFolder();

}  // namespace tavenra::ui
