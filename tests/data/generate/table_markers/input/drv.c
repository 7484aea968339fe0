/// @}
   /// @defgroup Function_Point
int before_group;
/// @defgroup Function_Point_Table
/// @{
/// kept: a doc line before the first other line
int stale_entry;
/// dropped: a doc line after the first other line
/// @defgroup Function_Point
int stale_too;
/// @}
int after_group;
/// @}
