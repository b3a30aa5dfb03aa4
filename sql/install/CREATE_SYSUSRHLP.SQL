/* 使用者筆記 */
CREATE TABLE [dbo].[SYSUSRHLP] (
	[PROGID] [varchar](20) NOT NULL,
	[HELPSYS] [text] NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSUSRHLP] PRIMARY KEY CLUSTERED ([PROGID]) ON [PRIMARY]
) ON [PRIMARY]
GO
