/* 系統保留檔D */
CREATE TABLE [dbo].[SYSSD] (
	[SD001] [varchar](20) NOT NULL,
	[SD002] [varchar](60) NULL,
	[SD003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSSD] PRIMARY KEY CLUSTERED ([SD001]) ON [PRIMARY]
) ON [PRIMARY]
GO
