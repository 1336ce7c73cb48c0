import { FormControl } from "@/kit/form";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/kit/select";
import { cn } from "@/kit/cn";

export interface SelectOption {
  readonly value: string;
  readonly label: string;
}

export interface OptionSelectProps {
  value: string;
  onChange: (value: string) => void;
  options: readonly SelectOption[];
  placeholder: string;
  disabled?: boolean;
  triggerClassName?: string;
}

/** The entries of a select, one per option, in order. */
export function OptionItems({ options }: { options: readonly SelectOption[] }) {
  return options.map((option) => (
    <SelectItem key={option.value} value={option.value}>
      {option.label}
    </SelectItem>
  ));
}

/** A form select over a fixed list of choices; the trigger is the form control, so the label and messages point at it. */
export function OptionSelect({ value, onChange, options, placeholder, disabled, triggerClassName }: OptionSelectProps) {
  return (
    <Select value={value} onValueChange={onChange} disabled={disabled}>
      <FormControl>
        <SelectTrigger className={cn("w-full", triggerClassName)}>
          <SelectValue placeholder={placeholder} />
        </SelectTrigger>
      </FormControl>
      <SelectContent>
        <OptionItems options={options} />
      </SelectContent>
    </Select>
  );
}
