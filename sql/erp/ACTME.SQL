CREATE TABLE [dbo].[ACTME] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[ME001] [varchar](20) NOT NULL,
	[ME002] [varchar](6) NOT NULL,
	[ME003] [varchar](6) NULL,
	CONSTRAINT [PK_ACTME] PRIMARY KEY CLUSTERED ([ME001], [ME002]) ON [PRIMARY]
) ON [PRIMARY]
GO
