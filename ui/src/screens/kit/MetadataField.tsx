import type { Control, FieldPath, FieldValues } from "react-hook-form";
import { Textarea } from "@/kit/textarea";
import { FieldRow } from "./FieldRow";

export interface MetadataFieldProps<T extends FieldValues> {
  control: Control<T>;
  name: FieldPath<T>;
  label: string;
  placeholder: string;
  rows: number;
  className?: string;
  description?: string;
  disabled?: boolean;
}

/** A form's free JSON text field: kept as typed (nothing shows as ""), checked by the form's schema. */
export function MetadataField<T extends FieldValues>({
  control,
  name,
  label,
  placeholder,
  rows,
  className,
  description,
  disabled,
}: MetadataFieldProps<T>) {
  return (
    <FieldRow control={control} name={name} label={label} description={description}>
      {(field) => (
        <Textarea
          rows={rows}
          className={className}
          placeholder={placeholder}
          disabled={disabled}
          {...field}
          value={(field.value as string | null | undefined) ?? ""}
        />
      )}
    </FieldRow>
  );
}
