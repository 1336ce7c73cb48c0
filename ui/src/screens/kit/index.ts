// The shared screen kit: what every record screen is built from.
export { ActivityCell, CellText, Dash, ExternalLink, formatDateTime, isWebAddress } from "./cells";
export { copyQuietly, copyText } from "./clipboard";
export { ConfirmDialog, type ConfirmDialogProps } from "./ConfirmDialog";
export {
  COPIED_MS,
  CopyableField,
  CopyButton,
  CopyableValue,
  DetailField,
  DetailsDialog,
  hasMembers,
  JsonBlock,
  MetadataDetail,
  type DetailsDialogProps,
} from "./DetailsDialog";
export { carriedMessage, errorViewText, pageMessage, UNEXPECTED_ERROR } from "./errors";
export { consoleFailure } from "./errors";
export { truncate, type BadgeVariant } from "./display";
export {
  ActiveFilterBadge,
  activeFilterText,
  ALL,
  countActiveFilters,
  FilterSelect,
  fromSelectValue,
  toSelectValue,
  type FilterOption,
} from "./filters";
export { FieldRow, type FieldRowProps } from "./FieldRow";
export { ExpiryField, NO_EXPIRY, type ExpiryFieldProps } from "./ExpiryField";
export { NumberField, numberInputValue, type NumberFieldProps } from "./NumberField";
export { FormDialog, type FormDialogProps } from "./FormDialog";
export { JsonTree } from "./JsonTree";
export { ErrorCard, ListErrorView, ListPage, PageFrame, TableSkeleton, type SkeletonCell } from "./ListPage";
export { MetadataField, type MetadataFieldProps } from "./MetadataField";
export { OptionSelect, type OptionSelectProps, type SelectOption } from "./OptionSelect";
export {
  distinguishOptions,
  labelledOptions,
  narrowOptions,
  RecordSelect,
  useRecordChoices,
  type RecordOption,
  type RecordSelectProps,
} from "./RecordSelect";
export {
  RecordTable,
  SortHeader,
  sortable,
  WINDOWED_FROM,
  type EmptyState,
  type ListPaging,
  type RecordTableProps,
} from "./RecordTable";
export { menuColumn, RowMenu, visibleEntries, type RowMenuEntry, type RowMenuItem } from "./RowMenu";
export { compareValues } from "./sorting";
export { matchesConfirmation, TypedConfirmDialog, type ConfirmDetail } from "./TypedConfirmDialog";
export { confirmationName } from "./TypedConfirmDialog";
export { ScreenBoundary } from "./ScreenBoundary";
export { useDialogAction, type DialogActionOptions } from "./useDialogAction";
export { useDialogs } from "./useDialogs";
export { useRevealInvalid, type FormSection } from "./revealInvalid";
