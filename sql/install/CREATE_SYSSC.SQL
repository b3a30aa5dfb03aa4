/* 系統保留檔C */
CREATE TABLE [dbo].[SYSSC] (
	[SC001] [varchar](20) NOT NULL,
	[SC002] [varchar](60) NULL,
	[SC003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSSC] PRIMARY KEY CLUSTERED ([SC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
