/* 欄位結構 */
CREATE TABLE [dbo].[FSCHEMA] (
	[TABLENAME] [varchar](30) NOT NULL,
	[FIELDNAME] [varchar](30) NOT NULL,
	[CAPTION] [varchar](60) NULL,
	[FIELDTYPE] [varchar](20) NULL,
	[FIELDSIZE] [int] NULL,
	[DECIMALS] [int] NULL,
	[PS] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_FSCHEMA] PRIMARY KEY CLUSTERED ([TABLENAME], [FIELDNAME]) ON [PRIMARY]
) ON [PRIMARY]
GO
