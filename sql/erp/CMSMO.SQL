CREATE TABLE [dbo].[CMSMO] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MO001] [varchar](10) NOT NULL,
	[MO002] [nvarchar](72) NULL,
	CONSTRAINT [PK_CMSMO] PRIMARY KEY CLUSTERED ([MO001]) ON [PRIMARY]
) ON [PRIMARY]
GO
